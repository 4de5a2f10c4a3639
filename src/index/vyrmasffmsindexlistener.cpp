// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmasffmsindexlistener.h"

#include "vyrmasffmsindex_p.h"
#include "vyrmasffmsindexlisteneritem.h"
#include "vyrmlog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace {
// The one listener lives on the application's thread even when a worker
// asks for it first: a worker without an event loop could never serve it,
// and every later call from the application's thread would be refused.
VyrmASFfmSIndexListener *makeInstance()
{
    static VyrmASFfmSIndexListener listener(nullptr);
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && listener.thread() != app->thread())
        listener.moveToThread(app->thread());
    return &listener;
}
} // namespace

VyrmASFfmSIndexListener *VyrmASFfmSIndexListener::instance()
{
    static VyrmASFfmSIndexListener *const listener = makeInstance();
    return listener;
}

VyrmASFfmSIndexListener::VyrmASFfmSIndexListener(QObject *parent) : QObject(parent), index(this) {}

VyrmASFfmSIndexListener::~VyrmASFfmSIndexListener()
{
    const QList<VyrmASFfmSIndexListenerItem *> items = waiting.values();
    waiting.clear();
    qDeleteAll(items);
}

void VyrmASFfmSIndexListener::add(const QObject *obj, const QStringList &files)
{
    if (!obj)
        return;
    if (!indexThreadCanServe(&index)) {
        logFailure(VyrmFailure::ListenerWrongThread);
        return;
    }
    if (VyrmASFfmSIndexListenerItem *known = waiting.value(obj)) {
        known->setFileList(files);
        return;
    }
    auto *item = new VyrmASFfmSIndexListenerItem(this);
    item->setFileList(files);
    QObject *waiter = const_cast<QObject *>(obj);
    // Forgotten when destroyed, so that a later object at the same address
    // starts afresh.
    connect(waiter, &QObject::destroyed, this, [this, obj] { remove(obj); });
    const QPointer<QObject> guard(waiter);
    // The waiter as context: the call comes on its thread, and never after
    // its destruction.
    connect(item, &VyrmASFfmSIndexListenerItem::finish, waiter, [guard] {
        if (guard && !QMetaObject::invokeMethod(guard.data(), "endWaiting", Qt::DirectConnection))
            logFailure(VyrmFailure::NoEndWaiting);
    });
    connect(&index, &VyrmASFfmSIndex::processFinished, item,
            &VyrmASFfmSIndexListenerItem::fileIsCompleted);
    waiting.insert(obj, item);
}

void VyrmASFfmSIndexListener::remove(const QObject *obj)
{
    VyrmASFfmSIndexListenerItem *item = waiting.take(obj);
    if (!item)
        return;
    // The destroyed() connection goes with the object's entry.
    if (obj)
        disconnect(obj, &QObject::destroyed, this, nullptr);
    delete item;
}

void VyrmASFfmSIndexListener::changeTaskPriority(const QObject *obj,
                                                 VyrmASFfmSIndex::IndexTaskPriority priority)
{
    const VyrmASFfmSIndexListenerItem *item = waiting.value(obj);
    if (!item)
        return;
    const QStringList files = item->fileList();
    for (const QString &file : files)
        index.changeTaskPriority(file, priority);
}
