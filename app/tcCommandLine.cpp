#include "tcCommandLine.h"

tcCommandLine tcCommandLine::parse(const QStringList &arguments)
{
    tcCommandLine options;
    const struct
    {
        const char *name;
        QByteArray tcCommandLine::*field;
    } table[] = {{"-data", &tcCommandLine::data},
                 {"-devname", &tcCommandLine::devname},
                 {"-devip", &tcCommandLine::devip},
                 {"-devtype", &tcCommandLine::devtype}};
    for (int i = 0; i < arguments.size(); ++i) {
        for (const auto &option : table) {
            if (arguments[i] == QLatin1String(option.name) && i + 1 < arguments.size()) {
                options.*option.field = arguments[i + 1].toLocal8Bit();
                ++i;
                break;
            }
        }
    }
    return options;
}
