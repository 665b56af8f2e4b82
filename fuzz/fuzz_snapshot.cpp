// Snapshot files and the files of edits not sent: any text is read without harm, a file that is
// taken is written again and reads back to the same content, and a refused file changes nothing.

#include "fuzzSupport.h"
#include "tcPendingEdits.h"
#include "tcSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);

    tcSnapshot snapshot;
    const QByteArray before = snapshot.toJson();
    if (snapshot.fromJson(input) == 0) {
        const QByteArray written = snapshot.toJson();
        tcSnapshot again;
        if (again.fromJson(written) != 0 || again.toJson() != written) {
            std::abort();
        }
    } else if (snapshot.toJson() != before) {
        std::abort();
    }

    tcPendingEdits pending;
    if (pending.fromJson(input) == 0) {
        const QByteArray written = pending.toJson(QStringLiteral("Fuzz"));
        tcPendingEdits again;
        if (again.fromJson(written) != 0 || again.toJson(QStringLiteral("Fuzz")) != written) {
            std::abort();
        }
    }
    return 0;
}
