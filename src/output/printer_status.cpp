#include "output/printer_status.h"

#include <algorithm>

namespace {

constexpr char STX = '\x02';
constexpr char ETX = '\x03';
const QByteArray STRING_END = QByteArrayLiteral("\x03\r\n");

// Field counts of the three strings.
constexpr int STRING1_FIELDS = 12;
constexpr int STRING2_FIELDS = 11;
constexpr int STRING3_FIELDS = 2;

bool all_digits(const QByteArray &field)
{
    return !field.isEmpty() && std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_flag(const QByteArray &field) { return field == "0" || field == "1"; }

PrinterStatus unknown(const QString &why)
{
    PrinterStatus status;
    status.state = PrinterStatus::State::Unknown;
    status.detail = why;
    return status;
}

void add_if(PrinterStatus &status, bool set, PrinterCondition condition)
{
    if (set && !status.conditions.contains(condition))
        status.conditions.append(condition);
}

QString print_mode_text(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("Rebobinar");
    case 1:
        return QStringLiteral("Descolar");
    case 2:
        return QStringLiteral("Destacar");
    case 3:
        return QStringLiteral("Cortador");
    case 4:
        return QStringLiteral("Aplicador");
    case 5:
        return QStringLiteral("Corte adiado");
    default:
        return QString();
    }
}

} // namespace

QByteArray host_status_request() { return QByteArrayLiteral("~HS"); }

bool host_status_complete(const QByteArray &answer) { return answer.count(STRING_END) >= 3; }

PrinterStatus parse_host_status(const QByteArray &answer)
{
    QList<QList<QByteArray>> strings;
    qsizetype at = 0;
    for (int i = 0; i < 3; ++i) {
        if (at >= answer.size())
            return unknown(QStringLiteral("a resposta terminou depois de %1 de 3 linhas").arg(i));
        if (answer[at] != STX)
            return unknown(QStringLiteral("a linha %1 não começa por STX").arg(i + 1));
        const qsizetype end = answer.indexOf(STRING_END, at + 1);
        if (end < 0)
            return unknown(QStringLiteral("a linha %1 não termina por ETX CR LF").arg(i + 1));
        const QByteArray body = answer.mid(at + 1, end - at - 1);
        if (body.contains(STX) || body.contains(ETX))
            return unknown(QStringLiteral("a linha %1 tem caracteres de controle no meio").arg(i + 1));
        strings.append(body.split(','));
        at = end + STRING_END.size();
    }
    if (at != answer.size())
        return unknown(QStringLiteral("há dados depois da terceira linha"));

    const QList<QByteArray> &one = strings[0];
    const QList<QByteArray> &two = strings[1];
    const QList<QByteArray> &three = strings[2];
    if (one.size() != STRING1_FIELDS || two.size() != STRING2_FIELDS || three.size() != STRING3_FIELDS)
        return unknown(QStringLiteral("as linhas têm %1, %2 e %3 campos em vez de %4, %5 e %6")
                           .arg(one.size())
                           .arg(two.size())
                           .arg(three.size())
                           .arg(STRING1_FIELDS)
                           .arg(STRING2_FIELDS)
                           .arg(STRING3_FIELDS));
    for (const QList<QByteArray> *string : {&one, &two, &three})
        for (const QByteArray &field : *string)
            if (!all_digits(field))
                return unknown(
                    QStringLiteral("o campo \"%1\" não é um número").arg(QString::fromLatin1(field.toPercentEncoding())));
    // String 1: b paper out, c pause, f buffer full, g diagnostic mode,
    // h partial format, j corrupt RAM, k under and l over temperature.
    for (int index : {1, 2, 5, 6, 7, 9, 10, 11})
        if (!is_flag(one[index]))
            return unknown(QStringLiteral("o indicador %1 da linha 1 não é 0 nem 1").arg(index + 1));
    // String 2: o head up, p ribbon out, q thermal transfer, t label waiting, v always 1.
    for (int index : {2, 3, 4, 7, 9})
        if (!is_flag(two[index]))
            return unknown(QStringLiteral("o indicador %1 da linha 2 não é 0 nem 1").arg(index + 1));
    if (two[5].size() != 1)
        return unknown(QStringLiteral("o modo de impressão \"%1\" não é um algarismo").arg(QString::fromLatin1(two[5])));

    PrinterStatus status;
    add_if(status, one[1] == "1", PrinterCondition::PaperOut);
    add_if(status, two[3] == "1", PrinterCondition::RibbonOut);
    add_if(status, two[2] == "1", PrinterCondition::HeadUp);
    add_if(status, one[2] == "1", PrinterCondition::Paused);
    add_if(status, one[5] == "1", PrinterCondition::BufferFull);
    add_if(status, one[10] == "1", PrinterCondition::UnderTemperature);
    add_if(status, one[11] == "1", PrinterCondition::OverTemperature);
    status.state = status.conditions.isEmpty() ? PrinterStatus::State::Ready : PrinterStatus::State::NotReady;
    status.print_mode = two[5].toInt();
    status.thermal_transfer = two[4] == "1";
    return status;
}

PrinterStatus printer_status_from_cups(int printer_state, const QStringList &reasons)
{
    PrinterStatus status;
    for (QString reason : reasons) {
        reason = reason.trimmed().toLower();
        for (const char *suffix : {"-error", "-warning", "-report"})
            if (reason.endsWith(QLatin1String(suffix)))
                reason.chop(int(qstrlen(suffix)));
        add_if(status, reason == QLatin1String("media-empty") || reason == QLatin1String("media-needed"),
               PrinterCondition::PaperOut);
        add_if(status, reason == QLatin1String("marker-supply-empty"), PrinterCondition::RibbonOut);
        add_if(status, reason == QLatin1String("door-open") || reason == QLatin1String("cover-open"), PrinterCondition::HeadUp);
        add_if(status, reason == QLatin1String("paused"), PrinterCondition::Paused);
        add_if(status, reason == QLatin1String("media-jam"), PrinterCondition::MediaJam);
        add_if(status, reason == QLatin1String("offline"), PrinterCondition::Offline);
    }
    // A stopped queue holds its jobs; a pause is the usual reason, and then
    // the pause says it.
    add_if(status, printer_state == 5 && !status.conditions.contains(PrinterCondition::Paused), PrinterCondition::QueueStopped);
    status.queue_stopped = printer_state == 5;
    status.state = status.conditions.isEmpty() ? PrinterStatus::State::Ready : PrinterStatus::State::NotReady;
    return status;
}

QString printer_condition_text(PrinterCondition condition)
{
    switch (condition) {
    case PrinterCondition::PaperOut:
        return QStringLiteral("A impressora está sem etiquetas.");
    case PrinterCondition::RibbonOut:
        return QStringLiteral("O ribbon acabou.");
    case PrinterCondition::HeadUp:
        return QStringLiteral("A cabeça de impressão está aberta.");
    case PrinterCondition::Paused:
        return QStringLiteral("A impressora está em pausa.");
    case PrinterCondition::BufferFull:
        return QStringLiteral("A memória de recepção da impressora está cheia.");
    case PrinterCondition::UnderTemperature:
        return QStringLiteral("A cabeça de impressão está fria demais para imprimir.");
    case PrinterCondition::OverTemperature:
        return QStringLiteral("A cabeça de impressão está quente demais.");
    case PrinterCondition::MediaJam:
        return QStringLiteral("Há etiquetas enroscadas na impressora.");
    case PrinterCondition::Offline:
        return QStringLiteral("A impressora está desligada ou desconectada.");
    case PrinterCondition::QueueStopped:
        return QStringLiteral("A fila da impressora no CUPS está parada.");
    }
    return QString();
}

QString printer_status_text(const PrinterStatus &status)
{
    switch (status.state) {
    case PrinterStatus::State::Ready: {
        QStringList notes;
        if (status.print_mode && !print_mode_text(*status.print_mode).isEmpty())
            notes << QStringLiteral("modo %1").arg(print_mode_text(*status.print_mode));
        if (status.thermal_transfer)
            notes << (*status.thermal_transfer ? QStringLiteral("transferência térmica") : QStringLiteral("térmica direta"));
        return notes.isEmpty() ? QStringLiteral("A impressora está pronta.")
                               : QStringLiteral("A impressora está pronta (%1).").arg(notes.join(QStringLiteral(", ")));
    }
    case PrinterStatus::State::NotReady: {
        QStringList lines;
        for (PrinterCondition condition : status.conditions)
            lines << printer_condition_text(condition);
        return lines.join(QLatin1Char('\n'));
    }
    case PrinterStatus::State::NoAnswer:
        return QStringLiteral("A impressora não respondeu ao pedido de estado: confira etiquetas, ribbon e cabeça.");
    case PrinterStatus::State::Unknown:
        return QStringLiteral("A impressora respondeu ao pedido de estado de um jeito que não se pode ler (%1): "
                              "estado desconhecido.")
            .arg(status.detail);
    case PrinterStatus::State::Unreachable:
        return status.detail;
    case PrinterStatus::State::Unsupported:
        break;
    }
    return QStringLiteral("O estado desta impressora não pode ser consultado.");
}
