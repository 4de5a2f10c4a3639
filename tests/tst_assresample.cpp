#include "vyrmassresampler.h"

#include <QtTest>

class TestAssResample : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(TestAssResample)

#include "tst_assresample.moc"
