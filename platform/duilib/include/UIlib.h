#pragma once

// The whole window kit: messages, controls, the paint manager, the skin
// builder, windows and the zip reader.
#include "UIControl.h"
#include "UIDefine.h"
#include "UIDlgBuilder.h"
#include "UIManager.h"
#include "UIWindow.h"
#include "UIZip.h"
