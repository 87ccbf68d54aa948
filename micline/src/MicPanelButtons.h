#pragma once

// The texts the microphone panel's buttons switch between and how they are
// drawn, shared by the panel's source files so that a button's state read
// back from its text always matches the text another file wrote.

#include "LumoPushButtonEx.h"

#include <QPoint>
#include <QString>

namespace micline::detail {

inline const QString kNoMicPic = QStringLiteral(":/MicOrderWidget/pic_nomic");
inline const QPoint kTextPos(4, 14);

inline const QString kRob = QStringLiteral("抢麦");
inline const QString kLeave = QStringLiteral("下麦");
inline const QString kControl = QStringLiteral("控麦");
inline const QString kRelease = QStringLiteral("放麦");
inline const QString kForbid = QStringLiteral("禁麦");
inline const QString kOpen = QStringLiteral("开麦");

inline void setButtonText(LumoPushButtonEx* button, const QString& text)
{
    button->SetText(true, text, kTextPos);
}

} // namespace micline::detail
