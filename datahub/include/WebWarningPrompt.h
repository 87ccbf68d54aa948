#pragma once

#include "DataHubExport.h"

#include <QString>

#include <memory>

// Shows a warning to the user and waits until it is closed. The server
// look-up uses it for its failure prompts; tests replace it.
class DATAHUB_EXPORT WebWarningPrompt
{
public:
    virtual ~WebWarningPrompt();
    // A modal warning without parent, with one button "确定"; returns when
    // the user has closed it.
    virtual void showWarning(const QString& title, const QString& text) = 0;
};

// The default prompt: a modal message box. Without a widget application it
// shows nothing and returns at once.
DATAHUB_EXPORT std::unique_ptr<WebWarningPrompt> makeMessageBoxPrompt();
