#include "im/ImSharedBlock.h"

#include "HubNetworkRecords.h"

#include <QByteArray>
#include <QMetaType>

#include <mutex>
#include <new>
#include <unordered_map>

namespace detail {

namespace {

// The blocks made here and their reference counts. A block is known from
// the moment it is made until its last reference goes.
class BlockRegistry
{
public:
    static BlockRegistry& instance()
    {
        static BlockRegistry registry; // lives until the process ends
        return registry;
    }

    void add(const char* block)
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        m_references[block] = 1;
    }

    void retain(const void* block)
    {
        if (!block) {
            return;
        }
        const std::lock_guard<std::mutex> locker(m_mutex);
        const auto found = m_references.find(block);
        if (found != m_references.end()) {
            ++found->second;
        }
    }

    void release(const void* block)
    {
        if (!block) {
            return;
        }
        {
            const std::lock_guard<std::mutex> locker(m_mutex);
            const auto found = m_references.find(block);
            if (found == m_references.end() || --found->second > 0) {
                return;
            }
            m_references.erase(found);
        }
        delete[] static_cast<const char*>(block);
    }

    int references(const void* block)
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        const auto found = m_references.find(block);
        return found == m_references.end() ? 0 : found->second;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<const void*, int> m_references;
};

// Meta-type copy and destruction of a pointer that may name a shared block:
// a copy takes a reference, a destruction drops it.
void* constructPointer(void* where, const void* copy)
{
    void* const pointer = copy ? *static_cast<void* const*>(copy) : nullptr;
    BlockRegistry::instance().retain(pointer);
    return new (where) void*(pointer);
}

void destructPointer(void* where)
{
    BlockRegistry::instance().release(*static_cast<void**>(where));
}

bool registerPointerType(const char* name)
{
    const QByteArray normalized = QMetaObject::normalizedType(name);
    const int id = QMetaType::registerNormalizedType(
        normalized, &destructPointer, &constructPointer, int(sizeof(void*)),
        QMetaType::NeedsConstruction | QMetaType::NeedsDestruction, nullptr);
    return id != QMetaType::UnknownType && QMetaType::typeFlags(id) & QMetaType::NeedsDestruction &&
           QMetaType::sizeOf(id) == int(sizeof(void*));
}

bool registerAll()
{
    bool ok = registerPointerType("HistoryMessageResponse_t*");
    ok = registerPointerType("HistoryGroupMessageResponse_t*") && ok;
    ok = registerPointerType("GetGroupManagerListResponse_t*") && ok;
    // The declared meta-types of the same names must resolve to these.
    ok = ok &&
         qMetaTypeId<HistoryMessageResponse_t*>() == QMetaType::type("HistoryMessageResponse_t*");
    ok = ok && qMetaTypeId<HistoryGroupMessageResponse_t*>() ==
                   QMetaType::type("HistoryGroupMessageResponse_t*");
    ok = ok && qMetaTypeId<GetGroupManagerListResponse_t*>() ==
                   QMetaType::type("GetGroupManagerListResponse_t*");
    return ok;
}

// Registered when the library is loaded: no code of the process has used
// these types yet.
[[maybe_unused]] const bool g_registeredAtLoad = registerSharedBlockTypes();

} // namespace

SharedBlock::SharedBlock(std::size_t size) : m_size(size > 0 ? size : 1)
{
    m_data = new char[m_size](); // owned by the registry from here on
    BlockRegistry::instance().add(m_data);
}

SharedBlock::~SharedBlock()
{
    BlockRegistry::instance().release(m_data);
}

int sharedBlockReferences(const void* block)
{
    return BlockRegistry::instance().references(block);
}

bool registerSharedBlockTypes()
{
    static const bool registered = registerAll();
    return registered;
}

} // namespace detail
