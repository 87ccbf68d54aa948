#pragma once

#include <QString>

class QWidget;

namespace micline::detail {

// The object name of the notice boxes (tests find them by it).
constexpr const char* kNoticeBoxName = "MicLineNoticeBox";
// The least room (pixels) between a notice's text and the box's right edge.
constexpr int kNoticeTextRoom = 16;

// Shows an information box with one OK button over the window of `owner`, in
// front of it (DialogPlacement::openOver). It is shown without a nested event
// loop (the handlers that show it run inside hub deliveries, which a modal
// loop would re-enter) and deletes itself when closed.
void showNotice(const QWidget* owner, const QString& title, const QString& text);

} // namespace micline::detail
