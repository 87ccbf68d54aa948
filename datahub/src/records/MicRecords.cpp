/*
 * Defines the default construction of the microphone records, and for MicUserCell and MicUserList
 * the memberwise copying, outside their class declarations.
 */
#include "MicRecords.h"

MicUserCell::MicUserCell() = default;
MicUserCell::MicUserCell(const MicUserCell& other) = default;
MicUserCell& MicUserCell::operator=(const MicUserCell& other) = default;
MicUserCell::~MicUserCell() = default;

MicUserList::MicUserList() = default;
MicUserList::MicUserList(const MicUserList& other) = default;
MicUserList& MicUserList::operator=(const MicUserList& other) = default;
MicUserList::~MicUserList() = default;

MicControlMenu::MicControlMenu() = default;
