#include "vyrdisc.h"

#include <QStorageInfo>

namespace {
Vyr::DiscResolver &resolver()
{
    static Vyr::DiscResolver r;
    return r;
}
} // namespace

bool Vyr::isInDisc(const QString &path, QString &disc)
{
    if (resolver())
        return resolver()(path, disc);
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return false;
    const QByteArray type = storage.fileSystemType().toLower();
    if (type != "udf" && type != "iso9660" && type != "cd9660")
        return false;
    disc = storage.rootPath();
    return true;
}

void Vyr::setDiscResolver(DiscResolver r)
{
    resolver() = std::move(r);
}
