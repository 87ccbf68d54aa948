/*
 * Defines the construction, copying and resetting of the channel records. Two ways of resetting
 * are used: ChannelInfoAndSet assigns a fresh object over itself, while CHANNEL_INFO and
 * CHANLLIST_INFO list their fields in InitData(), which their constructors run as well.
 */
#include "ChannelRecords.h"

// ---- ChannelInfoAndSet -------------------------------------------------------

ChannelInfoAndSet::ChannelInfoAndSet() = default;
ChannelInfoAndSet::ChannelInfoAndSet(const ChannelInfoAndSet& other) = default;
ChannelInfoAndSet& ChannelInfoAndSet::operator=(const ChannelInfoAndSet& other) = default;
ChannelInfoAndSet::~ChannelInfoAndSet() = default;

// The constructor is defaulted outside the class, so ChannelInfoAndSet() does not zero the fields
// first: a field gets a known value here only if its declaration or its own constructor gives it
// one.
void ChannelInfoAndSet::clear()
{
    *this = ChannelInfoAndSet();
}

// Taking the argument by value makes copying a record onto itself harmless.
void ChannelInfoAndSet::copy(ChannelInfoAndSet other)
{
    *this = std::move(other);
}

// ---- CHANNEL_INFO ------------------------------------------------------------

CHANNEL_INFO::CHANNEL_INFO()
{
    InitData();
}

CHANNEL_INFO::CHANNEL_INFO(const CHANNEL_INFO& other) = default;
CHANNEL_INFO& CHANNEL_INFO::operator=(const CHANNEL_INFO& other) = default;
CHANNEL_INFO::~CHANNEL_INFO() = default;

// Serves both new and reused records. A field added to the class must be added here too, or a
// reused record keeps the previous channel's value.
void CHANNEL_INFO::InitData()
{
    m_nChannelID = 0;
    m_strChannelName.clear();
    m_strIntroduce.clear();
    m_strClassification.clear();
    m_nOnline = 0;
    m_bChannelFlag1 = false;
    m_strPicPath.clear();
    m_strChannelText1.clear();
    m_bChannelFlag2 = false;
    m_bChannelFlag3 = false;
    // The one number here that starts from a named default instead of a literal 0.
    m_nChannelValue = kDefaultChannelValue;
    m_nOwnerID = 0;
    m_channelSet.clear();
}

// ---- CHANLLIST_INFO ----------------------------------------------------------

CHANLLIST_INFO::CHANLLIST_INFO()
{
    InitData();
}

CHANLLIST_INFO::CHANLLIST_INFO(const CHANLLIST_INFO& other) = default;
CHANLLIST_INFO& CHANLLIST_INFO::operator=(const CHANLLIST_INFO& other) = default;
CHANLLIST_INFO::~CHANLLIST_INFO() = default;

void CHANLLIST_INFO::InitData()
{
    m_nVestLevel = 0;
    m_nChannelID = 0;
    m_strChannelName.clear();
    m_strPic.clear();
}

// ---- PROGRAM_CLASS_INFO ------------------------------------------------------

PROGRAM_CLASS_INFO::PROGRAM_CLASS_INFO() = default;
PROGRAM_CLASS_INFO::PROGRAM_CLASS_INFO(const PROGRAM_CLASS_INFO& other) = default;
PROGRAM_CLASS_INFO& PROGRAM_CLASS_INFO::operator=(const PROGRAM_CLASS_INFO& other) = default;
PROGRAM_CLASS_INFO::~PROGRAM_CLASS_INFO() = default;

// ---- SetBroadcastRequest -----------------------------------------------------

SetBroadcastRequest::SetBroadcastRequest() = default;
