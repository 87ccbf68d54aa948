/*
 * Defines Upgrader's constructor, destructor and copy assignment, all of them defaulted.
 */
#include "Upgrader.h"

Upgrader::Upgrader() = default;

Upgrader::~Upgrader() = default;

Upgrader& Upgrader::operator=(const Upgrader&) = default;
