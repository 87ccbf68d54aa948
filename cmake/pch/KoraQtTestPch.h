// Qt test programs: the Qt set plus GoogleTest and Qt's test helpers.
#pragma once

#include "KoraQtPch.h"

#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
