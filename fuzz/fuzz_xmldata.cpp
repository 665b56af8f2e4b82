// The table-driven XML data reader on its own, with included files: the input is a document,
// optionally followed by a line "--8<--" and a second file that the document (or the second
// file itself) can include as "part.xml" through an external entity. A small state table with
// nested states, attribute setters, end actions and the stock actions is walked; every object
// pointer the table hands out must be one of ours.

#include "fuzzSupport.h"
#include "tcXmlData.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Item
{
    int values[4] = {};
    int children = 0;
};

class Reader : public tcXmlData
{
public:
    using tcXmlData::tcXmlData;
    const StateEntry *stateTable() const override { return Table; }
    void clear() override { m_count = 0; }
    void checkObject(const void *object) const
    {
        if (object && (object < m_items || object >= m_items + ItemCount)) {
            __builtin_trap();
        }
    }

    static constexpr int ItemCount = 16;
    Item m_items[ItemCount];
    int m_count = 0;

private:
    static void onItem(tcXmlData *base, const char *, const char **attributes)
    {
        auto *reader = static_cast<Reader *>(base);
        reader->checkObject(reader->parentLevel().object);
        for (const char **a = attributes; *a; a += 2) {
            // Attribute lists come in pairs; a name without its value would be a reader fault.
            if (!a[1]) {
                __builtin_trap();
            }
        }
        Item *item = &reader->m_items[reader->m_count % ItemCount];
        ++reader->m_count;
        reader->level().state = 2;
        reader->level().object = item;
    }
    static void onGroup(tcXmlData *base, const char *, const char **)
    {
        base->level().state = 3;
        base->level().object = nullptr;
    }
    static void onValue(tcXmlData *base, const char *value, int selector)
    {
        auto *reader = static_cast<Reader *>(base);
        auto *item = static_cast<Item *>(reader->level().object);
        reader->checkObject(item);
        if (item && selector >= 0 && selector < 4) {
            item->values[selector] = int(std::strlen(value));
        }
    }
    static void onItemEnd(tcXmlData *base)
    {
        auto *reader = static_cast<Reader *>(base);
        reader->checkObject(reader->level().object);
        if (auto *item = static_cast<Item *>(reader->level().object)) {
            ++item->children;
        }
    }

    static constexpr AttributeEntry Attributes[] = {{"a", 0, &onValue},
                                                    {"b", 1, &onValue},
                                                    {"c", 2, &onValue},
                                                    {"a", 3, &onValue},
                                                    {nullptr, 0, nullptr}};
    static constexpr ElementEntry RootElements[] = {{"skin", nullptr, &onGroup},
                                                    {nullptr, nullptr, nullptr}};
    static constexpr ElementEntry GroupElements[] = {{"item", Attributes, &onItem},
                                                     {"group", nullptr, &onGroup},
                                                     {"skip", nullptr, &tcXmlData::reject},
                                                     {nullptr, nullptr, nullptr}};
    static constexpr ElementEntry ItemElements[] = {{"item", Attributes, &onItem},
                                                    {"opt", Attributes, &tcXmlData::sameObject},
                                                    {nullptr, nullptr, nullptr}};
    static constexpr StateEntry Table[] = {{0, RootElements, nullptr},
                                           {2, ItemElements, &onItemEnd},
                                           {3, GroupElements, nullptr},
                                           {-1, nullptr, nullptr}};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = fuzz::scratch() + QStringLiteral("/xml");
    static const bool made = QDir().mkpath(folder);
    (void)made;
    const auto [document, part] = fuzz::split(fuzz::bytes(data, size));
    fuzz::writeFile(folder + QStringLiteral("/doc.xml"), document);
    fuzz::writeFile(folder + QStringLiteral("/part.xml"),
                    part.isNull() ? QByteArray("<item a=\"1\"/>") : part);
    Reader reader(folder + QStringLiteral("/doc.xml"));
    const int first = reader.read();
    const int items = reader.m_count;
    // Every read starts from a reset level stack: a second read of the same files agrees.
    if (reader.read() != first || reader.m_count != items) {
        __builtin_trap();
    }
    return 0;
}
