// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmavsscriptutils.h"
#include "vyrmavsscriptutils_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QUuid>

#ifdef Q_OS_MACOS
#include <sys/sysctl.h>
#include <sys/types.h>
#else
#include <unistd.h>
#endif

namespace {
// Returns 0 when the system gives no usable count; cpuNumber turns that into 1.
int askProcessorCount()
{
#ifdef Q_OS_MACOS
    int mib[2] = {CTL_HW, HW_NCPU};
    int count = 0;
    size_t size = sizeof count;
    if (sysctl(mib, 2, &count, &size, nullptr, 0) != 0)
        return 0;
    return count;
#else
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // The upper bound keeps the narrowing from long to int exact.
    return count > 0 && count < 1 << 20 ? int(count) : 0;
#endif
}

QString &logDirectory()
{
    // Created on first use and returned by reference, so the setter and logFilePath share one
    // string.
    static QString dir;
    return dir;
}
} // namespace

void VyrmAvsScriptUtils::setLogDirectory(const QString &dir)
{
    QString folder = dir;
    // The file name part added later brings its own slash, so "/var/log//" is stored as
    // "/var/log". A lone "/" is kept.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    logDirectory() = folder;
}

QString VyrmAvsScriptUtils::logFilePath()
{
    const QString exe = QCoreApplication::applicationFilePath();
    const int slash = exe.lastIndexOf(QLatin1Char('/'));
    // For /usr/bin/tool the slash is at 8 and the tail is "/tool", giving /tmp/tool.1.log when the
    // temporary folder is /tmp. No slash, or only a leading one, yields no log path.
    if (slash <= 0)
        return QString();
    const QString dir = logDirectory().isEmpty() ? QDir::tempPath() : logDirectory();
    return dir + exe.mid(slash) + QLatin1String(".1.log");
}

int VyrmAvsScriptUtils::cpuNumber()
{
    static int count = 0;
    // 0 means not asked yet. The fallback of 1 is stored too, so a failed query is not repeated.
    if (count == 0) {
        const int asked = askProcessorCount();
        count = asked > 0 ? asked : 1;
    }
    return count;
}

QString withTrailingSeparator(const QString &dir)
{
    if (dir.endsWith(QLatin1Char('\\')) || dir.endsWith(QLatin1Char('/')))
        return dir;
    return dir + QLatin1Char('/');
}

QString makeUniqueFileName(const QString &dir, const QString &suffix)
{
    return withTrailingSeparator(dir) + QUuid::createUuid().toString() + suffix;
}

QString roundTo4Multi(QString number)
{
    bool ok = false;
    const qlonglong value = number.toLongLong(&ok);
    // Clearing the two lowest bits rounds towards minus infinity: 7 becomes 4 and -3 becomes -4.
    // Text such as "12.5" or a number beyond 64 bits gives 0.
    return QString::number(ok ? value & ~qlonglong(3) : 0);
}
