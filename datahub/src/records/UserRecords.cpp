/*
 * Defines how the user records are built, copied and reset. USER_INFO is the common base of
 * several of them, and its InitData() is called by name from the derived records. Resetting is by
 * explicit field lists, so a field not named in a list keeps its value when a record is reused.
 */
#include "UserRecords.h"

#include <cstring>

// ---- USER_INFO -------------------------------------------------------------

USER_INFO::USER_INFO()
{
    InitData();
}

USER_INFO::USER_INFO(const USER_INFO& other) = default;
USER_INFO& USER_INFO::operator=(const USER_INFO& other) = default;
USER_INFO::~USER_INFO() = default;

void USER_INFO::InitData()
{
    m_nUserID = 0;
    m_strNickName.clear();
    m_strSign.clear();
    m_strExtra4.clear();
    m_nLevel = 0;
    m_nExtra2 = 0;
    m_nVipLevel = 0;
    m_nExtra3 = 0;
    m_nVestLevel = 0;
    m_strSmallLogo.clear();
    m_strLogo.clear();
    m_strBigLogo.clear();
    m_strOpenBuss.clear();
}

// ---- SHOW_USER_INFO ----------------------------------------------------------

SHOW_USER_INFO::SHOW_USER_INFO()
{
    InitData();
}

SHOW_USER_INFO::SHOW_USER_INFO(const SHOW_USER_INFO& other) = default;
SHOW_USER_INFO& SHOW_USER_INFO::operator=(const SHOW_USER_INFO& other) = default;
SHOW_USER_INFO::~SHOW_USER_INFO() = default;

void SHOW_USER_INFO::InitData()
{
    // The base part has to be reset by its qualified name; a plain InitData() would call this same
    // method without end. During construction it runs a second time, after USER_INFO's own
    // constructor, with the same result.
    USER_INFO::InitData();
    m_nRoomValue1 = 0;
    m_nGovernmentLevel = 0;
    m_nNobleLevel = 0;
    m_nRoomValue2 = 0;
    m_nRoomValue3 = 0;
    m_nRoomValue4 = 0;
    m_nRoomValue5 = 0;
    m_nAnchorLevel = 0;
    // The anchor type starts at 1, not 0, here and in ANCHOR_INFO.
    m_nAnchorType = 1;
    m_bRowMade = false;
    m_nTalkType = 0;
}

// Takes over the other record except for the user name text and the head picture, which stay this
// record's own. They are first put into `other`, a by-value copy, so the caller's record is not
// changed. With m_strUserName "A" here and "B" there, the result keeps "A".
void SHOW_USER_INFO::Copy(SHOW_USER_INFO other)
{
    other.m_strUserName = m_strUserName;
    other.m_headPixmap = m_headPixmap;
    *this = std::move(other);
}

// ---- ANCHOR_INFO -------------------------------------------------------------

ANCHOR_INFO::ANCHOR_INFO()
{
    InitData();
    // InitData() does not touch this array, so it is zeroed here, over its full length.
    std::memset(m_szAnchorData, 0, sizeof(m_szAnchorData));
}

ANCHOR_INFO::ANCHOR_INFO(const ANCHOR_INFO& other) = default;
ANCHOR_INFO& ANCHOR_INFO::operator=(const ANCHOR_INFO& other) = default;
ANCHOR_INFO::~ANCHOR_INFO() = default;

void ANCHOR_INFO::InitData()
{
    m_nGovernmentLevel = 0;
    m_nNobleLevel = 0;
    m_nRoomValue2 = 0;
    m_nRoomValue3 = 0;
    m_nRoomValue4 = 0;
    m_nRoomValue5 = 0;
    m_nAnchorLevel = 0;
    m_nAnchorType = 1;
    m_nTalkType = 0;

    m_Anchor_id = 0;
    m_strAnchorText.clear();
    m_nAnchorValue1 = 0;
    m_nAnchorValue2 = 0;
    m_nAnchorValue3 = 0;
    m_nAnchorValue4 = 0;
    m_nAnchorValue5 = 0;
    m_nAnchorValue6 = 0;
}

// ---- SUPPORTGRP_INFO, CONTRIUSER_INFO ----------------------------------------

SUPPORTGRP_INFO::SUPPORTGRP_INFO()
{
    // Only the base fields are set here; those the class adds start from their declarations.
    USER_INFO::InitData();
}

SUPPORTGRP_INFO::SUPPORTGRP_INFO(const SUPPORTGRP_INFO& other) = default;
SUPPORTGRP_INFO& SUPPORTGRP_INFO::operator=(const SUPPORTGRP_INFO& other) = default;
SUPPORTGRP_INFO::~SUPPORTGRP_INFO() = default;

CONTRIUSER_INFO::CONTRIUSER_INFO()
{
    USER_INFO::InitData();
}

CONTRIUSER_INFO::CONTRIUSER_INFO(const CONTRIUSER_INFO& other) = default;
CONTRIUSER_INFO& CONTRIUSER_INFO::operator=(const CONTRIUSER_INFO& other) = default;
CONTRIUSER_INFO::~CONTRIUSER_INFO() = default;

// ---- USER_TEMPINFO -----------------------------------------------------------

USER_TEMPINFO::USER_TEMPINFO() = default;
USER_TEMPINFO::USER_TEMPINFO(const USER_TEMPINFO& other) = default;
USER_TEMPINFO& USER_TEMPINFO::operator=(const USER_TEMPINFO& other) = default;
USER_TEMPINFO::~USER_TEMPINFO() = default;

// ---- PRICHATUSER_INFO --------------------------------------------------------

PRICHATUSER_INFO::PRICHATUSER_INFO()
{
    InitData();
}

PRICHATUSER_INFO::PRICHATUSER_INFO(const PRICHATUSER_INFO& other) = default;
PRICHATUSER_INFO& PRICHATUSER_INFO::operator=(const PRICHATUSER_INFO& other) = default;
PRICHATUSER_INFO::~PRICHATUSER_INFO() = default;

// Resets the chat partner together with the address and port, so a reused record cannot pair a new
// partner with the old endpoint.
void PRICHATUSER_INFO::InitData()
{
    m_nUserID = 0;
    m_strPartnerText.clear();
    m_strMtsAddress.clear();
    m_nMtsPort = 0;
}
