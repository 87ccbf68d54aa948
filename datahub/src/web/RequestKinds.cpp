#include "HttpRequestType.h"

namespace {

// Paths of the kinds, indexed by kind. Several kinds share a path and differ
// only in their form fields and in how their reply is read.
constexpr const char* kPaths[kLastHttpRequestType + 1] = {
    nullptr,
    "/Showpc/getUserInfo",                          // 1  HTTP_GET_CUR_USER_INFO
    "/Showpc/getUserInfo",                          // 2  HTTP_GET_USER_INFO
    "/Showpc/getUserInfo",                          // 3  HTTP_VERIFY_USER_INFO
    "/Channelpc/channelInfo",                       // 4  HTTP_GET_CHANNEL_INFO
    "/Channelpc/getadminchanneluserlist",           // 5  HTTP_GET_MANAGER_LIST
    "/Showpc/edituserinfo",                         // 6  HTTP_EDIT_USER_INFO
    "/Showpc/getcitylist",                          // 7  HTTP_GET_PROVINCE
    "/Showpc/getcitylist",                          // 8  HTTP_GET_CITY
    "/ChannelReport/report",                        // 9  HTTP_REPORT
    "/ChannelReport/reportmusc",                    // 10 HTTP_REPORT_MUSIC
    "/User/updateuserlogo",                         // 11 HTTP_UPLOAD_USER_PIC
    "/Showpc/getUserInfo",                          // 12 HTTP_GET_USER_CARD
    "/Showpc/edituserinfo",                         // 13 HTTP_MOD_CUR_USER_INFO
    "/Channelpc/channelList",                       // 14 HTTP_CHANNEL_LIST
    "/Channelpc/channelmark",                       // 15 HTTP_CHANNEL_REMARK
    "/Channelpc/history",                           // 16 HTTP_RECORD_LIST
    "/Channelpc/colllist",                          // 17 HTTP_COLLECT_LIST
    "/Channelpc/channelInfo",                       // 18 HTTP_ADD_CHANNEL_INFO
    "/Channelpc/channelInfo",                       // 19 HTTP_RECORD_CHANNEL_INFO
    "/Channelpc/channelInfo",                       // 20 HTTP_COLLECT_CHANNEL_INFO
    "/Channelpc/collection",                        // 21 HTTP_RECORD_TO_COLLECT
    "/Upload/allupload",                            // 22 HTTP_UPLOAD_GROUP_HEAD
    "/Showpc/label",                                // 23 HTTP_GET_SUB_CLASS
    "/Indexroom/seekchannel?",                      // 24 HTTP_SEARCH_CHANNEL
    "/Anchor/starAnchorImg",                        // 25 HTTP_GET_ANCHOR_PICS
    "/Anchor/anchorLevelInfo",                      // 26 HTTP_GET_ANCHOR_LEVEL
    "/Connector/queryapphomepage",                  // 27 HTTP_MOD_CHANNEL_INFO
    "/Connector/queryapphomepage",                  // 28 HTTP_MOD_CHANNEL_SET
    "/Channelpc/editchannelpic",                    // 29 HTTP_MOD_CHANNEL_HEAD
    "/Channelpc/editchannelphoto",                  // 30 HTTP_UPLOAD_CHANNEL_HEAD
    "/Activity/queryactivity/unioninfoid/11111289", // 31 HTTP_GET_VIDEO_BACKGROUND
    "/Vms/v_http",                                  // 32 HTTP_GET_UPDATE_INFO
    "/Vms/v_log",                                   // 33 HTTP_UPLOAD_LOG
    "/Searchgroup/searchgroupim",                   // 34 HTTP_SEARCH_INFO
    "/Live/liveonlismgme",                          // 35 HTTP_LIVE_NOTIFY_USER_LIST
    "/Channelpc/pageticket",                        // 36 HTTP_PAGE_TICKET
};

} // namespace

const char* httpRequestPath(int kind)
{
    if (kind < kFirstHttpRequestType || kind > kLastHttpRequestType) {
        return nullptr;
    }
    return kPaths[kind];
}
