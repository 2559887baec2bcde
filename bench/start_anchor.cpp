// norvix-bench-anchor: the least a Qt program that prints text does from
// start to exit: a QGuiApplication on the offscreen platform, one font
// loaded (the face opened and a text measured), one file written. The start
// benchmark times norvix-zpl against it.
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QFontMetricsF metrics{QFont(QStringLiteral("Liberation Sans"))};
    const qreal width = metrics.horizontalAdvance(QStringLiteral("100% ALGODÃO"));
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(width)) < 0)
        return 1;
    return 0;
}
