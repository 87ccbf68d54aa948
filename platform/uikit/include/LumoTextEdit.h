#pragma once

#include "UiKitExport.h"

#include <QTextEdit>

// A plain text edit with an upper limit on its length in characters: text
// beyond the limit, typed, pasted or set, is cut off at the limit.
class UIKIT_EXPORT LumoTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit LumoTextEdit(QWidget* parent = nullptr);
    ~LumoTextEdit() override;

    // The limit in characters; 0 or less: no limit (the start value).
    void setMaxLength(int length);
    int maxLength() const { return m_maxLength; }

private:
    void enforceLimit();

    int m_maxLength = 0;
    bool m_cutting = false;
};
