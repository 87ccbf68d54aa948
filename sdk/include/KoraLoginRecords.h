#pragma once

// Records of the login and logout exchange: the blocks that the user hands to
// Login and Logout, and the blocks that the login, logout, kick and
// message-transfer login callbacks receive. All are byte-packed and
// little-endian; text fields are zero-terminated within their arrays.

#include <cstdint>

#pragma pack(push, 1)

// The login block handed to IKoraCommon::Login; the library keeps a copy
// until the next Login.
struct LogonRequest_t
{
    char host[256];     // access server: host name or dotted address
    std::uint16_t port; // access server port
    char login_name[32];
    std::uint16_t login_type;
    char password[33];
    std::uint16_t online_state;
    std::uint16_t terminal_type; // also the message-transfer dev_type
    char mac_addr[20];
    std::uint16_t has_camera;
};

// The block handed to IKoraCommon::Logout.
struct LogoutRequest_t
{
    std::uint64_t user_id;
    std::uint32_t terminal_type;
};

// RecvMsg_LoginResponse.
struct LoginResponse_t
{
    std::uint16_t code; // low 16 bits of the result code; 0 = accepted
    std::uint64_t user_id;
    std::uint64_t lumo_number;
    char nick_name[64];
    std::uint16_t avatar_id; // always 0
    char avatar[512];
    char token[64];
    char msg[128];
};

// RecvMsg_LogoutResponse.
struct LogoutResponse_t
{
    std::uint64_t user_id;
    std::uint16_t code;
    char msg[128];
};

// RecvMsg_KickUserOffline.
struct KickUserOffline_t
{
    std::uint16_t code;
    char msg[128];
    char ip[32]; // where the user logged in again
    std::uint32_t port;
};

// The status-only block: answers without a body of their own, and the
// message-transfer login answer (RecvMsg_LoginMtsResponse).
struct ImStatusResult_t
{
    std::uint32_t code;
    char msg[128];
};

#pragma pack(pop)

static_assert(sizeof(LogonRequest_t) == 351, "login block layout");
static_assert(sizeof(LogoutRequest_t) == 12, "logout block layout");
static_assert(sizeof(LoginResponse_t) == 788, "login answer block layout");
static_assert(sizeof(LogoutResponse_t) == 138, "logout answer block layout");
static_assert(sizeof(KickUserOffline_t) == 166, "kick block layout");
static_assert(sizeof(ImStatusResult_t) == 132, "status-only block layout");
