// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The interface as a host written against its documentation sees it: every
// declaration the host calls or implements, and every one the library calls
// in the host's own libraries, spelled out here independently of our
// headers. A mismatch in a qualifier, a parameter or a result type does not
// compile; the meta-objects, the parser's vtable and the records' defaults
// are checked when the test runs. Built against the installed headers' view
// only (the shared library, no internal header), with QT_NO_KEYWORDS.
#include <mediainfo.h>
#include <videoaudioinfo.h>
#include <vyrdisc.h>
#include <vyreffectitemdata.h>
#include <vyreffectmodel.h>
#include <vyrmasffmsindex.h>
#include <vyrmasffmsindexlistener.h>
#include <vyrmasffmsindexlisteneritem.h>
#include <vyrmassgenerator.h>
#include <vyrmavsscriptgenerator.h>
#include <vyrmavsscriptutils.h>
#include <vyrmtransparser.h>
#include <vyrpref.h>

#include <QColor>
#include <QFont>
#include <QMetaMethod>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QtTest>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "testmain.h"

// A declaration: static_cast picks the one overload of exactly this type and
// compiles only if it exists; the static_assert then pins it.
#define VYRM_DECLARED(Type, name)                                                                  \
    static_assert(std::is_same_v<decltype(static_cast<Type>(&name)), Type>, #name)

namespace {

// The host's effect-data library, as the generator calls it.
using Model = VyrEffectModel;
using Item = VyrEffectItemData;
VYRM_DECLARED(QVariant (Model::*)(const QString &, const QString &, int), Model::data);
VYRM_DECLARED(int (Model::*)(const QString &) const, Model::childCount);
VYRM_DECLARED(Item *(Model::*)(const QString &, int) const, Model::getDataItem);
VYRM_DECLARED(bool (Model::*)(int, int), Model::isCroped);
VYRM_DECLARED(QPixmap (Model::*)(int, int, bool, bool), Model::getWatermark);
VYRM_DECLARED(int (Model::*)(), Model::getEmbededAudioID);
VYRM_DECLARED(Item *(Model::*)(), Model::getValidAudioEffectItem);
VYRM_DECLARED(QVariant (Item::*)(int) const, Item::data);
VYRM_DECLARED(QVariant (Item::*)(const QString &) const, Item::data);
VYRM_DECLARED(int (Item::*)() const, Item::childCount);
static_assert(std::is_same_v<decltype(Item::effectName), QString>, "effectName is a text member");
static_assert(std::has_virtual_destructor_v<VyrmTransParser>, "the parser is polymorphic");

// The host's foundation library. How the store is reached is open, so only
// the call's form is pinned.
static_assert(std::is_same_v<decltype(VyrPref::value(QString(), QVariant())), QVariant>,
              "VyrPref::value(key, default)");
VYRM_DECLARED(bool (*)(const QString &, QString &), Vyr::isInDisc);

// The script generator.
using Gen = VyrmAVSScriptGenerator;
static_assert(std::is_constructible_v<Gen, VyrmTransParser *>, "Gen(VyrmTransParser*)");
VYRM_DECLARED(bool (Gen::*)(QVector<MediaInfo> &, QVector<VyrEffectModel *> &, VyrEffectModel *,
                            VideoAudioInfo &, Gen::GEN_TYPE, QString, QString),
              Gen::generateScript);
VYRM_DECLARED(bool (Gen::*)(MediaInfo &, double, double, VideoAudioInfo &, Gen::GEN_TYPE, QString,
                            QString),
              Gen::generateScript);
VYRM_DECLARED(bool (Gen::*)(MediaInfo &, QString, QString), Gen::generateScript);
VYRM_DECLARED(bool (Gen::*)(MediaInfo &, VyrEffectModel *, QString, QString), Gen::generateScript);
VYRM_DECLARED(QString (Gen::*)(const MediaInfo &), Gen::makeCacheFile);
VYRM_DECLARED(QString (Gen::*)(const QString &) const, Gen::makeCacheFile);
VYRM_DECLARED(QString (*)(const QString &, const QString &), Gen::makeCacheFile);
VYRM_DECLARED(QString (*)(const QString &, bool), Gen::getAVSScriptGeneratorTempPath);
VYRM_DECLARED(QString (Gen::*)() const, Gen::getPrivateFilePath);
VYRM_DECLARED(QRect (Gen::*)(VyrEffectModel *, int, int, QSize), Gen::changeRotateCropArea);
VYRM_DECLARED(int (Gen::*)(QRect, QSize), Gen::changeRotateXCropArea);
VYRM_DECLARED(int (Gen::*)(QRect, QSize), Gen::changeRotateYCropArea);
VYRM_DECLARED(QStringList (Gen::*)(QString, VyrEffectModel *), Gen::processEffectAndBCS);
static_assert(Gen::GEN_FULL == 0 && Gen::GEN_TRANSITION == 1 && Gen::GEN_TRANSITION_PLAIN == 2 &&
                  Gen::GEN_PLAIN == 3 && Gen::GEN_ITEM_EFFECTS == 4,
              "GEN_TYPE values");

// The free functions.
VYRM_DECLARED(QString (*)(const QString &, const QString &), makeUniqueFileName);
VYRM_DECLARED(QString (*)(QString), roundTo4Multi);
VYRM_DECLARED(int (*)(), VyrmAvsScriptUtils::cpuNumber);
VYRM_DECLARED(QString (*)(const QColor &), colorToString);

// The records: value types with these members.
static_assert(std::is_copy_constructible_v<MediaInfo> && std::is_copy_assignable_v<MediaInfo>);
static_assert(std::is_same_v<decltype(MediaInfo::properties), QMap<QString, QVariant>>);
static_assert(std::is_same_v<decltype(MediaInfo::dvdParams), QMap<QString, QVariant>>);
static_assert(std::is_same_v<decltype(MediaInfo::effectModel), VyrEffectModel *>);
static_assert(std::is_copy_constructible_v<VideoAudioInfo> &&
              std::is_copy_assignable_v<VideoAudioInfo>);
#define VYRM_FIELD(type, name) static_assert(std::is_same_v<decltype(VideoAudioInfo::name), type>)
VYRM_FIELD(int, width);
VYRM_FIELD(int, height);
VYRM_FIELD(double, frameRate);
VYRM_FIELD(int, channels);
VYRM_FIELD(int, samplesPerSec);
VYRM_FIELD(int, bitsPerSample);
VYRM_FIELD(bool, audioOnly);
VYRM_FIELD(int, waterMarkSeconds);
VYRM_FIELD(int, extraInt1);
VYRM_FIELD(int, extraInt2);
VYRM_FIELD(bool, scrollWaterMark);
VYRM_FIELD(QString, extraText1);
VYRM_FIELD(bool, extraFlag);
VYRM_FIELD(QString, extraText2);
VYRM_FIELD(QString, markFile1);
VYRM_FIELD(QString, markFile2);
VYRM_FIELD(bool, halveTransitions);
VYRM_FIELD(QString, headImage);
VYRM_FIELD(int, headSeconds);
VYRM_FIELD(QString, tailImage);
VYRM_FIELD(int, tailSeconds);
#undef VYRM_FIELD

// The subtitle style generator.
using Ass = VyrmASSGenerator;
static_assert(std::is_default_constructible_v<Ass> && std::is_destructible_v<Ass>);
VYRM_DECLARED(bool (Ass::*)(QString, QString, QSize, QFont, QColor, int, int), Ass::generateScript);
VYRM_DECLARED(bool (Ass::*)(), Ass::generateScriptForSRTorSUB);
VYRM_DECLARED(bool (Ass::*)(), Ass::generateScriptForASSorSSA);

// The index manager.
using Index = VyrmASFfmSIndex;
using Priority = VyrmASFfmSIndex::IndexTaskPriority;
static_assert(std::is_base_of_v<QObject, Index> && std::is_constructible_v<Index, QObject *>);
static_assert(Index::LowPriority == 0 && Index::NormalPriority == 1 && Index::HighPriority == 2,
              "IndexTaskPriority values");
static_assert(Index::HeaderFrameRateType == 0 && Index::HeaderIndexVersion == 1,
              "indexHeaderType values");
VYRM_DECLARED(void (Index::*)(const QString &), Index::setIndexFileDir);
VYRM_DECLARED(bool (Index::*)(), Index::initIndexFileVersion);
VYRM_DECLARED(QString (Index::*)(const QString &) const, Index::createUniqueOutputFileName);
VYRM_DECLARED(void (Index::*)(), Index::delAllIdxFile);
VYRM_DECLARED(void (Index::*)(), Index::createIdxVerFile);
VYRM_DECLARED(int (Index::*)(), Index::readCurrIdxVer);
VYRM_DECLARED(int (Index::*)(int), Index::writeCurrIdxVer);
VYRM_DECLARED(int (Index::*)(), Index::readNewIdxVer);
VYRM_DECLARED(int (Index::*)(const QString &, Index::indexHeaderType), Index::IndexHeaderInfo);
VYRM_DECLARED(int (Index::*)(const QString &), Index::framRateType);
VYRM_DECLARED(bool (Index::*)(const QString &), Index::isFinished);
VYRM_DECLARED(int (Index::*)(const QString &), Index::indexFileState);
VYRM_DECLARED(bool (Index::*)(const QString &), Index::removeIndexFile);
VYRM_DECLARED(void (Index::*)(int), Index::setMaxParallelTaskNum);
VYRM_DECLARED(int (Index::*)(const QString &, Priority, const QStringList &), Index::start);
VYRM_DECLARED(int (Index::*)(const QStringList &, Priority, const QStringList &), Index::start);
VYRM_DECLARED(int (Index::*)(const QString &, Priority, const QStringList &), Index::addTaskToList);
VYRM_DECLARED(void (Index::*)(), Index::startNewTask);
VYRM_DECLARED(void (Index::*)(const QString &, const QStringList &), Index::makeIndex);
VYRM_DECLARED(int (Index::*)(const QString &), Index::remove);
VYRM_DECLARED(int (Index::*)(const QStringList &), Index::remove);
VYRM_DECLARED(int (Index::*)(const QString &, Priority), Index::changeTaskPriority);
VYRM_DECLARED(QStringList (Index::*)(const QStringList &), Index::unhandledFiles);
VYRM_DECLARED(bool (Index::*)(bool), Index::clearAllTasks);
VYRM_DECLARED(void (Index::*)(const QString &), Index::processFinished);
VYRM_DECLARED(void (Index::*)(), Index::slt_readyReadStandardOutput);
VYRM_DECLARED(void (Index::*)(int, QProcess::ExitStatus), Index::slt_finished);
VYRM_DECLARED(void (Index::*)(QProcess::ProcessError), Index::slt_error);

// The listener and its items.
using Listener = VyrmASFfmSIndexListener;
using ListenerItem = VyrmASFfmSIndexListenerItem;
static_assert(std::is_base_of_v<QObject, Listener> && std::is_constructible_v<Listener, QObject *>);
VYRM_DECLARED(Listener *(*)(), Listener::instance);
VYRM_DECLARED(void (Listener::*)(const QObject *, const QStringList &), Listener::add);
VYRM_DECLARED(void (Listener::*)(const QObject *), Listener::remove);
VYRM_DECLARED(void (Listener::*)(const QObject *, Priority), Listener::changeTaskPriority);
static_assert(std::is_base_of_v<QObject, ListenerItem> &&
              std::is_constructible_v<ListenerItem, QObject *>);
VYRM_DECLARED(void (ListenerItem::*)(const QStringList &), ListenerItem::setFileList);
VYRM_DECLARED(void (ListenerItem::*)(const QString &), ListenerItem::fileIsCompleted);
VYRM_DECLARED(void (ListenerItem::*)(), ListenerItem::finish);

// A host's parser: the library asks it for pattern files.
class HostParser : public VyrmTransParser
{
public:
    QString patternFile(const QString &pattern) const override
    {
        ++calls;
        return QString(pattern).prepend(QLatin1String("host-"));
    }
    mutable int calls = 0;
};

} // namespace

Q_DECLARE_METATYPE(const QMetaObject *)

class TestHostInterface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void metaObjects_data();
    void metaObjects();
    void patternFileIsTheFirstVirtual();
    void recordDefaults();
    void recordOrder();
};

void TestHostInterface::metaObjects_data()
{
    QTest::addColumn<const QMetaObject *>("meta");
    QTest::addColumn<QStringList>("methods");
    QTest::newRow("index") << &VyrmASFfmSIndex::staticMetaObject
                           << QStringList{
                                  QStringLiteral("signal processFinished(QString)"),
                                  QStringLiteral("slot slt_readyReadStandardOutput()"),
                                  QStringLiteral("slot slt_finished(int,QProcess::ExitStatus)"),
                                  QStringLiteral("slot slt_error(QProcess::ProcessError)")};
    QTest::newRow("listener") << &VyrmASFfmSIndexListener::staticMetaObject
                              << QStringList{QStringLiteral("slot remove(const QObject*)")};
    QTest::newRow("listener item") << &VyrmASFfmSIndexListenerItem::staticMetaObject
                                   << QStringList{QStringLiteral("signal finish()"),
                                                  QStringLiteral("slot fileIsCompleted(QString)")};
}

// Signals and slots in their order, compared by the names that a host's
// string-based connect normalises to, all public; nothing else is added to
// the meta-objects.
void TestHostInterface::metaObjects()
{
    QFETCH(const QMetaObject *, meta);
    QFETCH(QStringList, methods);
    QCOMPARE(meta->superClass(), &QObject::staticMetaObject);
    QStringList found;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        QCOMPARE(m.access(), QMetaMethod::Public);
        const char *kind = m.methodType() == QMetaMethod::Signal ? "signal " : "slot ";
        found.append(QLatin1String(kind) + QString::fromLatin1(m.methodSignature()));
    }
    QCOMPARE(found, methods);
    QCOMPARE(meta->enumeratorCount(), meta->enumeratorOffset());
    QCOMPARE(meta->propertyCount(), meta->propertyOffset());
    for (const QString &method : methods) {
        const QByteArray signature = method.section(QLatin1Char(' '), 1).toLatin1();
        QCOMPARE(meta->indexOfMethod(QMetaObject::normalizedSignature(signature.constData())),
                 meta->methodOffset() + int(methods.indexOf(method)));
    }
}

// The library calls patternFile through the first slot of the parser's
// vtable, where the host's parser has it. Itanium C++ ABI: a pointer to a
// virtual member holds the slot's byte offset in the vtable, plus 1 (on ARM
// the offset itself, with the low bit of the adjustment set).
void TestHostInterface::patternFileIsTheFirstVirtual()
{
    const auto member = &VyrmTransParser::patternFile;
    struct
    {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } rep;
    static_assert(sizeof rep == sizeof member);
    std::memcpy(&rep, &member, sizeof rep);
#if defined(__arm__) || defined(__aarch64__)
    QCOMPARE(rep.ptr, std::uintptr_t(0));
    QVERIFY(rep.adj & 1);
#else
    QCOMPARE(rep.ptr, std::uintptr_t(1));
#endif

    // Called through that slot, as the library's compiled call does, it
    // reaches a host's override. (The slot takes the hidden result pointer,
    // then this, as a free function's would.)
    HostParser parser;
    const VyrmTransParser &base = parser;
    using Slot = QString (*)(const VyrmTransParser *, const QString &);
    void *const *vtable = *reinterpret_cast<void *const *const *>(&base);
    const Slot first = reinterpret_cast<Slot>(vtable[0]);
    QCOMPARE(first(&base, QStringLiteral("Dissolve")), QStringLiteral("host-Dissolve"));
    QCOMPARE(parser.calls, 1);
}

void TestHostInterface::recordDefaults()
{
    const MediaInfo item;
    QVERIFY(item.properties.isEmpty());
    QVERIFY(item.dvdParams.isEmpty());
    QCOMPARE(item.effectModel, nullptr);

    const VideoAudioInfo info;
    QCOMPARE(info.width, 320);
    QCOMPARE(info.height, 240);
    QCOMPARE(info.frameRate, 25.0);
    QCOMPARE(info.channels, 2);
    QCOMPARE(info.samplesPerSec, 48000);
    QCOMPARE(info.bitsPerSample, 16);
    QCOMPARE(info.audioOnly, false);
    QCOMPARE(info.waterMarkSeconds, 0);
    QCOMPARE(info.extraInt1, 300);
    QCOMPARE(info.extraInt2, 30);
    QCOMPARE(info.scrollWaterMark, false);
    QCOMPARE(info.extraText1, QString());
    QCOMPARE(info.extraFlag, false);
    QCOMPARE(info.extraText2, QString());
    QCOMPARE(info.markFile1, QString());
    QCOMPARE(info.markFile2, QString());
    QCOMPARE(info.halveTransitions, true);
    QCOMPARE(info.headImage, QString());
    QCOMPARE(info.headSeconds, 0);
    QCOMPARE(info.tailImage, QString());
    QCOMPARE(info.tailSeconds, 0);
}

// The members lie in the documented order: a host that builds the records
// with aggregate initialisation depends on it.
void TestHostInterface::recordOrder()
{
    const auto at = [](const auto &member) { return reinterpret_cast<const char *>(&member); };
    const MediaInfo item;
    QVERIFY(at(item.properties) < at(item.dvdParams));
    QVERIFY(at(item.dvdParams) < at(item.effectModel));

    const VideoAudioInfo i;
    const std::vector<const char *> fields{
        at(i.width),       at(i.height),           at(i.frameRate),
        at(i.channels),    at(i.samplesPerSec),    at(i.bitsPerSample),
        at(i.audioOnly),   at(i.waterMarkSeconds), at(i.extraInt1),
        at(i.extraInt2),   at(i.scrollWaterMark),  at(i.extraText1),
        at(i.extraFlag),   at(i.extraText2),       at(i.markFile1),
        at(i.markFile2),   at(i.halveTransitions), at(i.headImage),
        at(i.headSeconds), at(i.tailImage),        at(i.tailSeconds)};
    QVERIFY(std::is_sorted(fields.begin(), fields.end()));
    QCOMPARE(std::adjacent_find(fields.begin(), fields.end()), fields.end());
}

VYRM_TEST_MAIN(QCoreApplication, TestHostInterface)
#include "tst_hostinterface.moc"
