/*
 * Gives the constructor, destructor and copy assignment their default memberwise behaviour.
 */
#include "CommonUtil.h"

CommonUtil::CommonUtil() = default;

CommonUtil::~CommonUtil() = default;

CommonUtil& CommonUtil::operator=(const CommonUtil&) = default;
