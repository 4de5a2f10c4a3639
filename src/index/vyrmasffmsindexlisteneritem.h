// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vyrmavsscript_export.h"

#include <QObject>
#include <QStringList>

// The files one waiting object of the listener still waits for. Its parent
// is the listener, whose index object indexes the files.
class VYRMAVSSCRIPT_EXPORT VyrmASFfmSIndexListenerItem : public QObject
{
    Q_OBJECT

public:
    explicit VyrmASFfmSIndexListenerItem(QObject *parent = nullptr);

    // Replaces the outstanding files and queues them all at low priority.
    void setFileList(const QStringList &files);
    QStringList fileList() const { return files; }

Q_SIGNALS:
    void finish();

public Q_SLOTS:
    void fileIsCompleted(const QString &name);

private:
    QStringList files;
};
