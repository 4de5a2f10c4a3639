// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vyrmasffmsindex.h"
#include "vyrmavsscript_export.h"

#include <QMap>
#include <QObject>
#include <QStringList>

class VyrmASFfmSIndexListenerItem;

// The process-wide place where host objects wait for their files to be
// indexed. A waiting object is a QObject with a slot endWaiting(), called
// once every one of its files has been reported finished.
class VYRMAVSSCRIPT_EXPORT VyrmASFfmSIndexListener : public QObject
{
    Q_OBJECT

public:
    static VyrmASFfmSIndexListener *instance();

    explicit VyrmASFfmSIndexListener(QObject *parent = nullptr);
    ~VyrmASFfmSIndexListener() override;

    // The index manager doing the work; the host sets its directory and
    // parallel limit before registering waiting objects.
    VyrmASFfmSIndex *indexObject() { return &index; }

    void add(const QObject *obj, const QStringList &files);
    void changeTaskPriority(const QObject *obj, VyrmASFfmSIndex::IndexTaskPriority priority);
    // The item of a registered object, null for others.
    const VyrmASFfmSIndexListenerItem *item(const QObject *obj) const { return waiting.value(obj); }

public Q_SLOTS:
    void remove(const QObject *obj);

private:
    QMap<const QObject *, VyrmASFfmSIndexListenerItem *> waiting;
    VyrmASFfmSIndex index;
};
