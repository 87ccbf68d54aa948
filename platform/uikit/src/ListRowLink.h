#pragma once

class LumoItemListWidget;
class LumoListWidget;
class QListWidgetItem;

namespace uikit::detail {

// Shows a row widget in a list's entry and links the two: the row reads its
// entry's data, and its user-card requests are passed on by the list.
void linkRow(LumoListWidget* list, QListWidgetItem* entry, LumoItemListWidget* item);

} // namespace uikit::detail
