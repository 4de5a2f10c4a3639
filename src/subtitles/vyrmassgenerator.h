// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vyrmavsscript_export.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QSize>
#include <QString>

// Gives a subtitle file the chosen look as ASS text: a companion ".style"
// file with one Default style for SRT/SUB subtitles, or a copy of an ASS/SSA
// script rewritten for the output video's play resolution.
class VYRMAVSSCRIPT_EXPORT VyrmASSGenerator
{
public:
    VyrmASSGenerator();
    ~VyrmASSGenerator();

    VyrmASSGenerator(const VyrmASSGenerator &) = delete;
    VyrmASSGenerator &operator=(const VyrmASSGenerator &) = delete;

    // Stores the request and dispatches by the source's ending (srt, sub,
    // ass, ssa; letter case ignored). Another ending writes nothing and
    // returns true. alpha is the opacity of colour (0 transparent .. 255
    // opaque; colour's own alpha is not used), marginV the style's MarginV.
    bool generateScript(QString source, QString output, QSize playResolution, QFont font,
                        QColor colour, int alpha, int marginV);

    // Writes the style file of an SRT/SUB request. The output must end with
    // ".style" and begin with the source path; the source is not read.
    bool generateScriptForSRTorSUB();

    // Writes the restyled copy of an ASS/SSA request. True when the copy was
    // written and the script had a styles section.
    bool generateScriptForASSorSSA();

    // On (the default): an ASS/SSA script keeps its own styles, font sizes
    // scaled to the play resolution. Off: its styles section is replaced by
    // one Default style built from the request's font, colour and margin.
    bool keepStyles() const;
    void setKeepStyles(bool keep);

private:
    QFile outputFile;
    QString sourcePath;
    QString outputPath;
    QSize resolution;
    QFont styleFont;
    QColor styleColour;
    int styleMarginV = 0;
    bool keepingStyles = true;
};

// AABBGGRR in lowercase hexadecimal, AA being 255 minus the alpha (ASS
// counts transparency); style lines write it after "&H".
VYRMAVSSCRIPT_EXPORT QString colorToString(const QColor &colour);
