// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmasffmsindexlisteneritem.h"

#include "vyrmasffmsindex.h"
#include "vyrmasffmsindexlistener.h"

// Holds one waiter's outstanding files: setFileList stores and queues them, matching completion
// reports strike them off, and removing the last emits finish().
VyrmASFfmSIndexListenerItem::VyrmASFfmSIndexListenerItem(QObject *parent) : QObject(parent) {}

void VyrmASFfmSIndexListenerItem::setFileList(const QStringList &list)
{
    files = list;
    if (auto *listener = qobject_cast<VyrmASFfmSIndexListener *>(parent()))
        listener->indexObject()->start(files, VyrmASFfmSIndex::LowPriority, QStringList());
}

void VyrmASFfmSIndexListenerItem::fileIsCompleted(const QString &name)
{
    const int at = files.indexOf(name);
    // The shared index reports other waiters' files here too; without this return, such a report
    // after the list has emptied would emit finish() again.
    if (at < 0)
        return;
    files.removeAt(at);
    if (files.isEmpty())
        Q_EMIT finish();
}
