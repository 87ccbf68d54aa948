#pragma once

// The web API's request kinds. The numbers are part of the contract with the
// callers that post them (each kind has one request object of its own).
enum HTTPREQUEST_TYPE
{
    HTTP_GET_CUR_USER_INFO = 1,
    HTTP_GET_USER_INFO = 2,
    HTTP_VERIFY_USER_INFO = 3,
    HTTP_GET_CHANNEL_INFO = 4,
    HTTP_GET_MANAGER_LIST = 5,
    HTTP_EDIT_USER_INFO = 6,
    HTTP_GET_PROVINCE = 7,
    HTTP_GET_CITY = 8,
    HTTP_REPORT = 9,
    HTTP_REPORT_MUSIC = 10,
    HTTP_UPLOAD_USER_PIC = 11,
    HTTP_GET_USER_CARD = 12,
    HTTP_MOD_CUR_USER_INFO = 13,
    HTTP_CHANNEL_LIST = 14,
    HTTP_CHANNEL_REMARK = 15,
    HTTP_RECORD_LIST = 16,
    HTTP_COLLECT_LIST = 17,
    HTTP_ADD_CHANNEL_INFO = 18,
    HTTP_RECORD_CHANNEL_INFO = 19,
    HTTP_COLLECT_CHANNEL_INFO = 20,
    HTTP_RECORD_TO_COLLECT = 21,
    HTTP_UPLOAD_GROUP_HEAD = 22,
    HTTP_GET_SUB_CLASS = 23,
    HTTP_SEARCH_CHANNEL = 24,
    HTTP_GET_ANCHOR_PICS = 25,
    HTTP_GET_ANCHOR_LEVEL = 26,
    HTTP_MOD_CHANNEL_INFO = 27,
    HTTP_MOD_CHANNEL_SET = 28,
    HTTP_MOD_CHANNEL_HEAD = 29,
    HTTP_UPLOAD_CHANNEL_HEAD = 30,
    HTTP_GET_VIDEO_BACKGROUND = 31,
    HTTP_GET_UPDATE_INFO = 32,
    HTTP_UPLOAD_LOG = 33,
    HTTP_SEARCH_INFO = 34,
    HTTP_LIVE_NOTIFY_USER_LIST = 35,
    // A single-use ticket by which a page opened in the system's browser
    // knows the user (the token never goes into an address).
    HTTP_PAGE_TICKET = 36
};

// The first and last kind; a value outside them is no kind (empty address).
constexpr int kFirstHttpRequestType = HTTP_GET_CUR_USER_INFO;
constexpr int kLastHttpRequestType = HTTP_PAGE_TICKET;

#include "DataHubExport.h"

// The path of a kind on the web API host ("/Showpc/getUserInfo", ...); null
// for a value that is no kind.
DATAHUB_EXPORT const char* httpRequestPath(int kind);
