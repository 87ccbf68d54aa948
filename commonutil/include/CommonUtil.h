#pragma once

#include "CommonUtilExport.h"

// An empty class that the library exports for the host side; it has no
// members and no behaviour.
class COMMONUTIL_EXPORT CommonUtil
{
public:
    CommonUtil();
    ~CommonUtil();
    CommonUtil& operator=(const CommonUtil& other);
};
