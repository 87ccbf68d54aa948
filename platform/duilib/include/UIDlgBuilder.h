#pragma once

#include "UIDefine.h"

#include <QByteArray>
#include <QString>

namespace DuiLib {

class CControlUI;
class CPaintManagerUI;

// Builds a window's controls from its skin description:
//
//   <Window size="w,h" caption="l,t,r,b" roundcorner="w,h">
//     <Include source="Common.xml"/>      fonts and styles of another file
//     <Font id="f" name="family" size="px" bold="true"/>
//     <Style id="s" attribute="value" .../>   attributes a control takes with style="s"
//     <VerticalLayout ...> controls ... </VerticalLayout>
//   </Window>
//
// Control kinds: Control, Container, VerticalLayout, HorizontalLayout, Label,
// Button, FadeButton, Edit, RichEdit, RichEditEx, Progress, GifAnim, CheckBox;
// other kinds are asked of the callback. A control's style attributes apply
// first, its own attributes after them.
class DUILIB_EXPORT CDialogBuilder
{
public:
    // Reads `file` below the skin's layout folder. The controls go to the
    // manager; returns the root control, null when the description is
    // missing or invalid (error() says why).
    CControlUI* Create(const QString& file, IDialogBuilderCallback* callback,
                       CPaintManagerUI* manager);
    CControlUI* CreateFromXml(const QByteArray& xml, IDialogBuilderCallback* callback,
                              CPaintManagerUI* manager);
    QString error() const { return m_error; }

    struct Node; // a parsed element; internal

private:
    void readDefinitions(const Node& parent, CPaintManagerUI* manager, int depth);
    CControlUI* createControl(const Node& node, IDialogBuilderCallback* callback,
                              CPaintManagerUI* manager);

    QString m_error;
};

} // namespace DuiLib
