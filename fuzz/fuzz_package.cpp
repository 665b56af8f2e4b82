// Feeds random and mutated files to the preset package and factory preset package readers: the
// bytes are installed as a preset package into a fresh favorites folder (nothing may appear
// outside it, and a failed install leaves nothing behind), then read as a factory package.

#include "tcIniStore.h"
#include "tcPackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *g_root = nullptr;

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    g_root = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString root = g_root->path();
    const QString package = root + "/input.pkg";
    const QString favorites = root + "/favorites";
    {
        QFile file(package);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QDir().mkpath(favorites);
    QDir().mkpath(root + "/store");
    QFile::remove(root + "/store/q9.ini");
    int rc = 0;
    {
        tcIniStore store(root + "/store/q9.ini", tcIniStore::XmlMode);
        rc = pkg_install(store, favorites, package);
    }
    const QStringList inside =
        QDir(favorites).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QStringList beside =
        QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // The package, the favorites and the store folder and nothing else; one folder in the
    // favorites only after success.
    if (beside.size() != 3 || inside.size() != (rc == 0 ? 1 : 0)) {
        std::abort();
    }
    QDir(favorites).removeRecursively();

    std::vector<tcFppEntry> entries;
    const tcFppReadResult result = fpp_read(package, entries);
    const QList<int> slotList = fpp_list_slots(package);
    if (result == tcFppReadResult::Ok) {
        if (int(entries.size()) != slotList.size()) {
            std::abort();
        }
        for (const tcFppEntry &entry : entries) {
            if (entry.slot < 0 || entry.slot >= tcPackage::SlotCount) {
                std::abort();
            }
        }
    } else if (!entries.empty()) {
        std::abort();
    }
    return 0;
}
