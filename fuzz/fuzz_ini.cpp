// The settings store reading the files it is given. Every input is read both as the skin scale
// file "ap_scale.ini" (profile mode) and as the main settings "q9.ini" or a device file (XML
// mode, read in 1000-byte blocks). After each read the keys the program uses are looked up, one
// is changed, and the file is written and read again: the changed value must be found.

#include "fuzzSupport.h"
#include "tcIniStore.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace {

void lookUpXml(tcIniStore &store)
{
    static const char *const keys[][2] = {{"OPTIONS", "DEBUG_SKIN_TEXT"},
                                          {"OPTIONS", "ONLINE"},
                                          {"DEVICE", "name"},
                                          {"SKIN", "name"},
                                          {"SKIN", "file"},
                                          {"PRESETS", "packages"},
                                          {"Device", "IPAddr"},
                                          {"TABS", "chA"},
                                          {"Access", "rcrc"}};
    char buffer[41];
    for (const auto &key : keys) {
        store.getText(key[0], key[1], "????????", buffer, sizeof buffer);
        store.getInt(key[0], key[1], 7);
        store.getBool(key[0], key[1], true);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = fuzz::bytes(data, size);

    // Profile mode, as the skin scale file is read and written.
    {
        const QString path = fuzz::scratch() + QStringLiteral("/ap_scale.ini");
        fuzz::writeFile(path, file);
        tcIniStore store(path, tcIniStore::ProfileMode);
        const std::string x = store.getText("scale", "X", "1.0");
        store.getInt("scale", "Y", 1);
        store.setText("scale", "Y", x.c_str());
        // A value read from the file goes back in unchanged: up to a NUL, where the text ends,
        // and without the blanks around it, which no profile value keeps.
        std::string expected = x.c_str();
        expected.erase(expected.find_last_not_of(" \t\r\n") + 1);
        if (store.getText("scale", "Y", "") != expected) {
            __builtin_trap();
        }
    }

    // XML mode, as the main settings and the device files are read and written.
    const QString path = fuzz::scratch() + QStringLiteral("/q9.ini");
    fuzz::writeFile(path, file);
    std::map<std::string, std::string> fromBytes;
    tcIniStore::parseXml(file, fromBytes);
    {
        tcIniStore store(path, tcIniStore::XmlMode);
        lookUpXml(store);
        store.setInt("OPTIONS", "ONLINE", 1);
        store.flush();
    }
    tcIniStore again(path, tcIniStore::XmlMode);
    lookUpXml(again);
    if (again.getInt("OPTIONS", "ONLINE", 0) != 1) {
        __builtin_trap();
    }
    return 0;
}
