#pragma once

#include "UIWindow.h"

// The installer's skinned windows: class name "setup", skin from the
// program's skin archive (loaded by the first window), and the system
// buttons of any skin ("sysBtn_close", "sysBtn_max", "sysBtn_min",
// "sysBtn_restore").
class CWindowBaseEx : public DuiLib::CWindowBase
{
public:
    // The skin archive among the program's resources.
    static const char kSkinResource[];

    void Notify(DuiLib::TNotifyUI& msg) override;

protected:
    QString GetWindowClassName() const override;
    bool OnCreate() override;
};
