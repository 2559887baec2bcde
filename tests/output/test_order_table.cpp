// The data table of a production order: real CSV files as spreadsheets save
// them (Windows-1252 with ';', UTF-8 with a byte-order mark and ','), the
// quoting rules, the line numbers the operator sees, the files and texts that
// are refused, the quantity of a row and the choice of rows to print.
#include "support/fifo_watch.h"

#include "output/order_table.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Runs order files and byte literals through the order table reader, then checks the parsed table,
// the quantity of its rows, and the line numbers or message that come back. Most cases are pairs
// of slots: the one ending in _data fills rows of input and expected result, and Qt Test calls its
// partner once for each row. describe() flattens a parsed table into one string, so a single
// comparison covers columns, line numbers and cells. Most messages are compared in full, so
// rewording one means changing it here too. These declarations let the optional types travel
// through addColumn() and QFETCH.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QList<int>>)

namespace {

// NORVIX_FIXTURES_DIR has to be a string literal supplied by the build, because it is joined to
// "/orders/" by literal concatenation.
QString fixture(const QString &name) { return QStringLiteral(NORVIX_FIXTURES_DIR "/orders/") + name; }

// "columns / line:cells / …", cells separated by '|'.
QString describe(const OrderTable &table)
{
    // The header comes first, so a table without rows is described by its column names alone.
    // Cells are not escaped: a test input holding '|' or " / " could make two different tables
    // look the same.
    QStringList parts{table.columns.join(QLatin1Char('|'))};
    for (const OrderRow &row : table.rows)
        parts << QString::number(row.line) + QLatin1Char(':') + row.values.join(QLatin1Char('|'));
    return parts.join(QStringLiteral(" / "));
}

// Keeps an empty optional for a row whose quantity is refused, so the result stays aligned with
// the table's rows.
QList<std::optional<int>> quantities(const OrderTable &table)
{
    QList<std::optional<int>> result;
    for (const OrderRow &row : table.rows)
        result << row_quantity(table, row);
    return result;
}

QByteArray repeated(const QByteArray &piece, int times)
{
    QByteArray bytes;
    for (int i = 0; i < times; ++i)
        bytes += piece;
    return bytes;
}

// "C1;C2;…;Cn".
QByteArray numbered_header(int columns)
{
    // The names all differ because a repeated name is refused with a message of its own, which
    // would hide the column and cell limits these headers are meant to reach.
    QByteArrayList names;
    for (int i = 1; i <= columns; ++i)
        names << "C" + QByteArray::number(i);
    return names.join(';');
}

} // namespace

// No slot depends on another: each one builds its own table, and there are no member variables, so
// slots can be added, reordered or run alone.
class TestOrderTable : public QObject {
    Q_OBJECT

private slots:
    void windows_1252_file_with_semicolons()
    {
        QString problem;
        const std::optional<OrderTable> table = read_order_table(fixture(QStringLiteral("windows_1252_semicolon.csv")), &problem);
        QVERIFY2(table, qPrintable(problem));
        QCOMPARE(table->encoding, QStringLiteral("Windows-1252"));
        QCOMPARE(table->separator, QLatin1Char(';'));
        // The en dash and the euro sign lie in the range 0x80 to 0x9F, where Windows-1252 differs
        // from Latin-1, so decoding the file as Latin-1 would fail here. Row 3 ends in '|' because
        // its quantity cell is empty.
        QCOMPARE(describe(*table), QString::fromUtf8("PRODUTO|COR|Tamanho|Qtd / 2:AÇÚCAR|BRANCO|P|2 / 3:CAMISETA MÉDIA|AZUL|M| / "
                                                     "4:BERMUDA – VERÃO|€ 49|GG|0"));
        QCOMPARE(table->quantity_column, 3);
        QCOMPARE(table->size_column, 2);
        // An empty quantity prints one; 0 prints none.
        QCOMPARE(quantities(*table), (QList<std::optional<int>>{2, 1, 0}));
        // A lookup by name ignores case and surrounding blanks but not punctuation, so " cor "
        // finds COR at index 1 while "COR;" finds nothing and gives -1.
        QCOMPARE(table->column(QStringLiteral(" cor ")), 1);
        QCOMPARE(table->column(QStringLiteral("COR;")), -1);
    }

    void utf8_file_with_bom_and_commas()
    {
        QString problem;
        const std::optional<OrderTable> table = read_order_table(fixture(QStringLiteral("utf8_bom_comma.csv")), &problem);
        QVERIFY2(table, qPrintable(problem));
        QCOMPARE(table->encoding, QStringLiteral("UTF-8"));
        QCOMPARE(table->separator, QLatin1Char(','));
        // The first name must come out as plain "Produto". Had the byte-order mark stayed in the
        // text, it would be part of that name and the lookup below would miss it.
        QCOMPARE(describe(*table), QString::fromUtf8("Produto|Cor|TAMANHO / 2:Calça jeans|Índigo|42 / 3:Blusa|Pêssego|P"));
        QCOMPARE(table->column(QStringLiteral("produto")), 0);
        QCOMPARE(table->size_column, 2);
        // Without a quantity column every row prints once.
        QCOMPARE(table->quantity_column, -1);
        QCOMPARE(quantities(*table), (QList<std::optional<int>>{1, 1}));
    }

    void quoted_cells_keep_separators_quotes_and_line_breaks()
    {
        QString problem;
        const std::optional<OrderTable> table = read_order_table(fixture(QStringLiteral("quoted_fields.csv")), &problem);
        QVERIFY2(table, qPrintable(problem));
        // The cell over three lines moves the later rows' numbers on; the
        // blank lines 3 and 7 are skipped and counted.
        QCOMPARE(describe(*table), QStringLiteral("PRODUTO|DESCRICAO|QUANTIDADE / 2:Camiseta; manga curta|Estampa \"Sol\"|3 / "
                                                  "4:Vestido|Linha um\nlinha dois\nlinha tres|1 / 8:Saia|  com espacos  |7"));
        QCOMPARE(quantities(*table), (QList<std::optional<int>>{3, 1, 7}));
    }

    void parse_rules_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("encoding");
        const QString utf8 = QStringLiteral("UTF-8");
        const QChar semicolon(QLatin1Char(';'));
        const QChar comma(QLatin1Char(','));
        QTest::newRow("CR alone ends lines")
            << QByteArray("A;B\r1;2\r\r3;4") << QStringLiteral("A|B / 2:1|2 / 4:3|4") << semicolon << utf8;
        QTest::newRow("CR inside a quoted cell")
            << QByteArray("A;B\r\n\"x\ry\";2\r\n5;6\r\n") << QStringLiteral("A|B / 2:x\ny|2 / 4:5|6") << semicolon << utf8;
        // The header decides the separator: two commas against one semicolon choose the comma, and
        // "C;D" stays one name.
        QTest::newRow("more commas than semicolons")
            << QByteArray("A,B,C;D\n1,2,3;4\n") << QStringLiteral("A|B|C;D / 2:1|2|3;4") << comma << utf8;
        QTest::newRow("a tie goes to the semicolon")
            << QByteArray("A;B,C\n1;2,3\n") << QStringLiteral("A|B,C / 2:1|2,3") << semicolon << utf8;
        // Outside the quotes there are two commas and no semicolon. Counting the two quoted
        // semicolons would make a tie, which the semicolon wins, and the header would be split
        // wrongly.
        QTest::newRow("separators in quoted header names do not count")
            << QByteArray("\"a;b;c\",d,e\n1,2,3\n") << QStringLiteral("a;b;c|d|e / 2:1|2|3") << comma << utf8;
        // With neither character in the header the count is a tie at zero, so the semicolon is
        // taken and the comma in the data row remains text.
        QTest::newRow("one column") << QByteArray("Produto\nCamiseta, azul\n") << QStringLiteral("Produto / 2:Camiseta, azul")
                                    << semicolon << utf8;
        QTest::newRow("blank lines before the header")
            << QByteArray("\n , ,\n  \nA,B\n1,2") << QStringLiteral("A|B / 5:1|2") << comma << utf8;
        QTest::newRow("header without rows")
            << QByteArray("PRODUTO;QTD\r\n\r\n;;\r\n") << QStringLiteral("PRODUTO|QTD") << semicolon << utf8;
        QTest::newRow("nameless header cells at the end are dropped")
            << QByteArray("A;B;;\n1;2;;\n3;4\n") << QStringLiteral("A|B / 2:1|2 / 3:3|4") << semicolon << utf8;
        QTest::newRow("missing cells are empty")
            << QByteArray("A;B;C\n1\n2;\"x\"\n") << QStringLiteral("A|B|C / 2:1|| / 3:2|x|") << semicolon << utf8;
        // Blanks around the quotes go, blanks inside them stay: the second cell becomes " 2 " with
        // one blank on each side.
        QTest::newRow("unquoted cells trimmed, quoted kept")
            << QByteArray(" A ;\tB\n  1  ;  \" 2 \"  \n") << QStringLiteral("A|B / 2:1| 2 ") << semicolon << utf8;
        // A quote opens a quoted cell only at the start of the cell, so the inch mark in "Tela 12"
        // and the quotes after x are kept as they stand.
        QTest::newRow("a quote inside an unquoted cell is text")
            << QByteArray("A;B\nTela 12\";x\"y\"\n") << QStringLiteral("A|B / 2:Tela 12\"|x\"y\"") << semicolon << utf8;
        QTest::newRow("doubled quotes") << QByteArray("A;B\n\"\"\"\";\"a\"\"b\"\"\"\n") << QStringLiteral("A|B / 2:\"|a\"b\"")
                                        << semicolon << utf8;
        QTest::newRow("rows of empty quoted cells are blank")
            << QByteArray("A;B\n\"\";\"  \"\n1;2\n") << QStringLiteral("A|B / 3:1|2") << semicolon << utf8;
        QTest::newRow("UTF-8 without BOM") << QByteArray("Produto;Cor\nAçúcar;Branco\n")
                                           << QString::fromUtf8("Produto|Cor / 2:Açúcar|Branco") << semicolon << utf8;
        // "Ã©" would be UTF-8 for "é"; "é" alone is not UTF-8.
        QTest::newRow("one Windows-1252 byte makes the file Windows-1252")
            << QByteArray("Produto;Cor\nA\xc3\xa9;\xe9\n") << QString::fromUtf8("Produto|Cor / 2:AÃ©|é") << semicolon
            << QStringLiteral("Windows-1252");
        // An overlong "/" and an encoded surrogate are not UTF-8 either.
        QTest::newRow("overlong UTF-8 form")
            << QByteArray("A\n\xc0\xaf\n") << QString::fromUtf8("A / 2:À¯") << semicolon << QStringLiteral("Windows-1252");
        QTest::newRow("UTF-8 surrogate") << QByteArray("A\n\xed\xa0\x80\n") << QString::fromUtf8("A / 2:í\u00a0€") << semicolon
                                         << QStringLiteral("Windows-1252");
        // Five of these bytes have no character in Windows-1252 and keep their value as the code
        // point. The last one, 0x9F, is defined and must become U+0178, which shows that the
        // normal mapping still applies next to them.
        QTest::newRow("the undefined bytes of Windows-1252 are kept")
            << QByteArray("A\n\x81\x8d\x8f\x90\x9d\x9f\n") << QStringLiteral("A / 2:\u0081\u008d\u008f\u0090\u009d\u0178")
            << semicolon << QStringLiteral("Windows-1252");
    }

    void parse_rules()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, table);
        QFETCH(QChar, separator);
        QFETCH(QString, encoding);
        QString problem;
        const std::optional<OrderTable> parsed = parse_order_table(bytes, &problem);
        QVERIFY2(parsed, qPrintable(problem));
        QCOMPARE(describe(*parsed), table);
        QCOMPARE(parsed->separator, separator);
        QCOMPARE(parsed->encoding, encoding);
    }

    void refused_tables_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        // A fixture that cannot be opened yields no bytes. The parser then reports a missing
        // header, which differs from the message expected for each file, so the case fails and
        // does not pass unnoticed.
        const auto file = [](const char *name) {
            QFile in(fixture(QString::fromLatin1(name)));
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        };
        QTest::newRow("too many cells (file)")
            << file("too_many_cells.csv")
            << QStringLiteral("Linha 4: a linha tem mais células que as 2 colunas do cabeçalho (a célula 3 tem \"P\").");
        QTest::newRow("duplicate header (file)")
            << file("duplicate_header.csv")
            << QStringLiteral("Linha 1: a coluna \"Produto\" aparece duas vezes no cabeçalho (colunas 1 e 3).");
        QTest::newRow("unclosed quote (file)")
            << file("unclosed_quote.csv")
            << QStringLiteral("Linha 7: a aspa aberta na linha 7 não se fecha até o fim do arquivo.");
        QTest::newRow("NUL bytes (file)") << file("nul_bytes.csv")
                                          << QStringLiteral(
                                                 "O arquivo não parece ser uma tabela de texto (CSV): a linha 3 contém "
                                                 "bytes nulos, próprios de arquivos binários.");
        QTest::newRow("unclosed quote in the second cell of a record")
            << QByteArray("A;B\n\"x\ny\";\"z\n\n")
            << QStringLiteral("Linha 2: a aspa aberta na linha 3 não se fecha até o fim do arquivo.");
        QTest::newRow("empty file") << QByteArray()
                                    << QStringLiteral("O arquivo não tem cabeçalho: está vazio ou só tem linhas em branco.");
        QTest::newRow("only blank lines") << QByteArray("\xEF\xBB\xBF\r\n;;\r\n  \r\n")
                                          << QStringLiteral(
                                                 "O arquivo não tem cabeçalho: está vazio ou só tem linhas em branco.");
        QTest::newRow("nameless column between named ones")
            << QByteArray("\n\nA;;C\n") << QStringLiteral("Linha 3: a coluna 2 do cabeçalho não tem nome.");
        QTest::newRow("names repeated in another case")
            << QByteArray("Cor;Tamanho;COR\n")
            << QStringLiteral("Linha 1: a coluna \"COR\" aparece duas vezes no cabeçalho (colunas 1 e 3).");
        // Both spellings are recognised as the quantity column, so neither could be preferred
        // without guessing how many labels to print.
        QTest::newRow("two quantity columns")
            << QByteArray("Qtd;Produto;Quantidade\n")
            << QStringLiteral("Linha 1: o cabeçalho tem duas colunas de quantidade, \"Qtd\" e \"Quantidade\"; deixe só uma.");
        QTest::newRow("text after a closing quote")
            << QByteArray("A;B\n1;2\n3;\"12\" cm;x\n")
            << QStringLiteral(
                   "Linha 3: a célula 2 tem \"cm\" depois da aspa que a fecha. Numa célula entre aspas, cada aspa do texto "
                   "se escreve dobrada (\"\").");
        QTest::newRow("UTF-8 mark with broken UTF-8")
            << QByteArray("\xEF\xBB\xBFProduto\nA\xc3\xa7\n\xe7\n")
            << QStringLiteral(
                   "Linha 3: o arquivo começa com a marca de UTF-8, mas esta linha tem bytes que não são UTF-8 válido. "
                   "Salve a planilha de novo como CSV UTF-8.");
        // The length is given because the literal contains null bytes: without it the array would
        // end at the first one. The UTF-16 message must also win over the one about null bytes.
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFEP\0;\0", 6)
                                << QStringLiteral(
                                       "O arquivo está em UTF-16 (\"texto Unicode\"), não em CSV; salve a planilha como "
                                       "CSV separado por ponto e vírgula ou CSV UTF-8.");
        QTest::newRow("cell too long") << QByteArray("A;B\n1;" + QByteArray(MAX_ORDER_CELL_CHARS + 1, 'x') + "\n")
                                       << QStringLiteral("Linha 2: a célula 2 tem mais de 4096 caracteres.");
        // 600 pieces of 8 characters make 4800, over the 4096 allowed. The quote never closes
        // either, but the length limit is reported first, with a hint to look for the missing
        // quote.
        QTest::newRow("quoted cell too long")
            << QByteArray("A;B\n1;\"" + repeated("xxxxxxx\n", 600))
            << QStringLiteral(
                   "Linha 2: a célula 2, entre aspas desde a linha 2, passa de 4096 caracteres; confira se a aspa que a "
                   "abre se fecha.");
        // The line consists of blanks only and would otherwise be skipped, so the length limit has
        // to apply to blank lines as well.
        QTest::newRow("line too long") << QByteArray(
            "A;B\n1;2\n" + QByteArray(MAX_ORDER_LINE_CHARS + 1, ' ')
            + "\n") << QStringLiteral("Linha 3: a linha passa de 65536 caracteres; isto não parece uma tabela de pedido.");
        QTest::newRow("10000 columns") << QByteArray(numbered_header(10000) + "\n1\n")
                                       << QStringLiteral("Linha 1: o cabeçalho tem mais de 256 colunas.");
        QTest::newRow("too many cells for the columns")
            << QByteArray(numbered_header(MAX_ORDER_COLUMNS) + "\n" + repeated("z\n", MAX_ORDER_CELLS / MAX_ORDER_COLUMNS + 1))
            << QStringLiteral("Linha 15627: o pedido passa de 4000000 células (linhas × colunas); divida-o em arquivos menores.");
        QTest::newRow("too many rows") << QByteArray("A\n" + repeated("x\n", MAX_ORDER_ROWS + 1))
                                       << QStringLiteral("Linha 100002: o pedido passa de 100000 linhas de dados.");
    }

    void refused_tables()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QString said;
        QVERIFY(!parse_order_table(bytes, &said));
        QCOMPARE(said, problem);
    }

    void bounds_that_fit_are_taken()
    {
        // Every limit is met exactly. The header has 260 cells, but the four nameless ones at its
        // end are dropped before the limit of 256 applies. The second row's quoted cell has 4094
        // letters and two line breaks, 4096 characters in all.
        const QByteArray wide = numbered_header(MAX_ORDER_COLUMNS) + ";;;;\n" + QByteArray(MAX_ORDER_CELL_CHARS, 'x') + "\n\""
                                + QByteArray(MAX_ORDER_CELL_CHARS - 2, 'y') + "\n\n\"\nz\n";
        QString problem;
        std::optional<OrderTable> table = parse_order_table(wide, &problem);
        QVERIFY2(table, qPrintable(problem));
        QCOMPARE(int(table->columns.size()), MAX_ORDER_COLUMNS);
        QCOMPARE(table->columns.constLast(), QStringLiteral("C256"));
        QCOMPARE(int(table->rows.size()), 3);
        QCOMPARE(int(table->rows.at(0).values.at(0).size()), MAX_ORDER_CELL_CHARS);
        QCOMPARE(int(table->rows.at(1).values.at(0).size()), MAX_ORDER_CELL_CHARS);
        QCOMPARE(table->rows.at(2).line, 6);

        table = parse_order_table("A\n" + repeated("z\n", MAX_ORDER_ROWS), &problem);
        QVERIFY2(table, qPrintable(problem));
        QCOMPARE(int(table->rows.size()), MAX_ORDER_ROWS);
        QCOMPARE(table->rows.back().line, MAX_ORDER_ROWS + 1);
    }

    void quantity_and_size_columns_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("size");
        QTest::newRow("upper case") << QStringLiteral("PRODUTO;TAMANHO;QTD") << 2 << 1;
        QTest::newRow("mixed case, blanks") << QStringLiteral(" Tamanho ;Produto; Qtd ") << 2 << 0;
        QTest::newRow("QUANTIDADE in lower case") << QStringLiteral("quantidade;tamanho") << 0 << 1;
        QTest::newRow("accents ignored") << QString::fromUtf8("Quántidade;TAMANHÕ") << 0 << 1;
        // Only the whole name counts, so abbreviations, plurals and a trailing point leave both
        // columns at -1.
        QTest::newRow("other names") << QStringLiteral("QTDE;Tam;Quantidades;Qtd.") << -1 << -1;
    }

    void quantity_and_size_columns()
    {
        QFETCH(QString, header);
        QFETCH(int, quantity);
        QFETCH(int, size);
        QString problem;
        // A header with no rows and no line end is a valid table, so one line is enough to test
        // the column search.
        const std::optional<OrderTable> table = parse_order_table(header.toUtf8(), &problem);
        QVERIFY2(table, qPrintable(problem));
        QCOMPARE(table->quantity_column, quantity);
        QCOMPARE(table->size_column, size);
    }

    void row_quantities_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<std::optional<int>>("quantity");
        QTest::addColumn<QString>("problem");
        // The line number 5 is the one row_quantities() gives its row; the two must change
        // together.
        const auto refused = [](const QString &shown) {
            return QStringLiteral("Linha 5: a quantidade deve ser um número inteiro de 0 a 999999, não \"%1\".").arg(shown);
        };
        QTest::newRow("empty") << QString() << std::optional<int>(1) << QString();
        QTest::newRow("blanks") << QStringLiteral("   ") << std::optional<int>(1) << QString();
        QTest::newRow("zero") << QStringLiteral("0") << std::optional<int>(0) << QString();
        QTest::newRow("blanks around") << QStringLiteral(" 12\t") << std::optional<int>(12) << QString();
        QTest::newRow("leading zeros") << QStringLiteral("007") << std::optional<int>(7) << QString();
        QTest::newRow("largest") << QStringLiteral("999999") << std::optional<int>(999999) << QString();
        QTest::newRow("too large") << QStringLiteral("1000000") << std::optional<int>() << refused(QStringLiteral("1000000"));
        // Twenty digits do not fit even in 64 bits, so this must be refused and never wrap round
        // to a number that looks valid.
        QTest::newRow("overflowing") << QStringLiteral("99999999999999999999") << std::optional<int>()
                                     << refused(QStringLiteral("99999999999999999999"));
        QTest::newRow("text") << QStringLiteral("abc") << std::optional<int>() << refused(QStringLiteral("abc"));
        QTest::newRow("negative") << QStringLiteral("-1") << std::optional<int>() << refused(QStringLiteral("-1"));
        // Only plain digits are taken. QString::toInt() alone would accept the plus sign, so a
        // simpler conversion would break this case.
        QTest::newRow("plus sign") << QStringLiteral("+3") << std::optional<int>() << refused(QStringLiteral("+3"));
        QTest::newRow("decimal comma") << QStringLiteral("2,0") << std::optional<int>() << refused(QStringLiteral("2,0"));
        QTest::newRow("thousands point") << QStringLiteral("1.000") << std::optional<int>() << refused(QStringLiteral("1.000"));
        QTest::newRow("Arabic-Indic digit") << QString(QChar(0x0663)) << std::optional<int>() << refused(QString(QChar(0x0663)));
        // The message shows 39 characters and an ellipsis, 40 in all, so that a long cell cannot
        // swamp it.
        QTest::newRow("long text is cut short")
            << QString(50, QLatin1Char('a')) << std::optional<int>() << refused(QString(39, QLatin1Char('a')) + QChar(0x2026));
    }

    void row_quantities()
    {
        QFETCH(QString, cell);
        QFETCH(std::optional<int>, quantity);
        QFETCH(QString, problem);
        // The table is put together by hand to test row_quantity() without the parser; besides the
        // names, it sets only the index of the quantity column.
        OrderTable table;
        table.columns = QStringList{QStringLiteral("PRODUTO"), QStringLiteral("QTD")};
        table.quantity_column = 1;
        const OrderRow row{5, {QStringLiteral("Camiseta"), cell}};
        QString said;
        QCOMPARE(row_quantity(table, row, &said), quantity);
        // For accepted cells the expected text is empty, so this also checks that success leaves
        // no message behind.
        QCOMPARE(said, problem);
    }

    // A bad quantity does not stop the file from loading: it is found only when that row is asked
    // for, and the good row before it stays usable.
    void bad_quantity_in_a_file()
    {
        QString problem;
        const std::optional<OrderTable> table = read_order_table(fixture(QStringLiteral("bad_quantity.csv")), &problem);
        QVERIFY2(table, qPrintable(problem));
        QCOMPARE(int(table->rows.size()), 2);
        QCOMPARE(row_quantity(*table, table->rows.at(0)), std::optional<int>(2));
        QVERIFY(!row_quantity(*table, table->rows.at(1), &problem));
        QCOMPARE(problem, QStringLiteral("Linha 3: a quantidade deve ser um número inteiro de 0 a 999999, não \"abc\"."));
    }

    void files_that_are_not_read()
    {
#ifdef Q_OS_UNIX
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fifo = dir.filePath(QStringLiteral("pedido.csv"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QString problem;
        // The watch must exist before the read, as it reports whether the path was opened. Opening
        // a FIFO for reading normally blocks until something opens it for writing, so the reader
        // has to refuse it by its type, without opening it.
        FifoWatch watch(fifo);
        QVERIFY(!read_order_table(fifo, &problem));
        QVERIFY2(!watch.opened(), "the FIFO was opened for reading");
        QCOMPARE(problem, QStringLiteral("Falha ao ler \"%1\": o caminho é um pipe nomeado (FIFO), não uma tabela de pedido.")
                              .arg(QDir::toNativeSeparators(fifo)));

        // The same string serves all the refusals in this slot, so each one has to replace the
        // earlier message, not add to it.
        QVERIFY(!read_order_table(dir.path(), &problem));
        QCOMPARE(problem, QStringLiteral("Falha ao ler \"%1\": o caminho é uma pasta, não uma tabela de pedido.")
                              .arg(QDir::toNativeSeparators(dir.path())));

        const QString missing = dir.filePath(QStringLiteral("nao_existe.csv"));
        QVERIFY(!read_order_table(missing, &problem));
        QCOMPARE(problem, QStringLiteral("Arquivo não encontrado: \"%1\"").arg(QDir::toNativeSeparators(missing)));

        // A sparse file: its size is over the bound, its disk use is not.
        const QString large = dir.filePath(QStringLiteral("grande.csv"));
        QFile file(large);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("PRODUTO;QTD\n") > 0);
        // Growing the file fills it with zeros up to one byte over the limit, without writing 16
        // MiB of data.
        QVERIFY(file.resize(MAX_ORDER_FILE_BYTES + 1));
        file.close();
        QVERIFY(!read_order_table(large, &problem));
        QCOMPARE(problem,
                 QStringLiteral("Falha ao ler \"%1\": o arquivo tem mais de 16 MiB, grande demais para uma tabela de pedido.")
                     .arg(QDir::toNativeSeparators(large)));
        // At the bound it is read, and its zeros are what is refused.
        QVERIFY(QFile::resize(large, MAX_ORDER_FILE_BYTES));
        QVERIFY(!read_order_table(large, &problem));
        QVERIFY2(problem.startsWith(QStringLiteral("O arquivo não parece ser uma tabela de texto (CSV): a linha 2")),
                 qPrintable(problem));
#else
        QSKIP("FIFOs and sparse files are Unix matters");
#endif
    }

    void row_selections_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QList<int>>>("lines");
        QTest::addColumn<QString>("problem");
        using Lines = std::optional<QList<int>>;
        QTest::newRow("one line") << QStringLiteral("7") << Lines(QList<int>{7}) << QString();
        QTest::newRow("range and line") << QStringLiteral("2-5,9") << Lines(QList<int>{2, 3, 4, 5, 9}) << QString();
        // The entries give 9, then 3 and 4, then 4, then 2 and 3. The result is sorted and holds
        // each line once, so overlapping ranges cannot print a row twice.
        QTest::newRow("blanks, unsorted, repeated")
            << QStringLiteral(" 9 , 3 - 4 ,4, 2-3 ") << Lines(QList<int>{2, 3, 4, 9}) << QString();
        QTest::newRow("range of one") << QStringLiteral("5-5") << Lines(QList<int>{5}) << QString();
        // Some programs replace a typed hyphen with an en dash. The escape takes exactly four
        // hexadecimal digits, so the final 4 is the end of the range.
        QTest::newRow("en dash") << QStringLiteral("2\u20134") << Lines(QList<int>{2, 3, 4}) << QString();
        QTest::newRow("empty entries ignored") << QStringLiteral("2,,3,") << Lines(QList<int>{2, 3}) << QString();
        // The selection is parsed without a table, so a line is accepted up to the largest number
        // whether or not an order has it.
        QTest::newRow("largest line") << QStringLiteral("999999") << Lines(QList<int>{999999}) << QString();
        const QString empty = QStringLiteral("Informe as linhas a imprimir, por exemplo \"2-40,45\".");
        // An empty selection is an error; it stands neither for no rows nor for the whole order.
        QTest::newRow("empty") << QString() << Lines() << empty;
        QTest::newRow("only commas and blanks") << QStringLiteral(" , ,") << Lines() << empty;
        const auto bad = [](const QString &shown) {
            return QStringLiteral("\"%1\" não é um número de linha; escreva números e intervalos como \"2-40,45\".").arg(shown);
        };
        QTest::newRow("word") << QStringLiteral("2,abc") << Lines() << bad(QStringLiteral("abc"));
        QTest::newRow("decimal") << QStringLiteral("2.5") << Lines() << bad(QStringLiteral("2.5"));
        // The dash is read as a range with nothing before it, so the message quotes an empty text
        // and not "-3".
        QTest::newRow("negative") << QStringLiteral("-3") << Lines() << bad(QString());
        QTest::newRow("open range") << QStringLiteral("2-") << Lines() << bad(QString());
        // The entry is split at its first dash: 2 is a valid start and "3-4" is left as the end,
        // so that is the part quoted.
        QTest::newRow("two dashes") << QStringLiteral("2-3-4") << Lines() << bad(QStringLiteral("3-4"));
        QTest::newRow("semicolon") << QStringLiteral("2;3") << Lines() << bad(QStringLiteral("2;3"));
        // The good entry before it does not help: one bad entry refuses the whole selection. The
        // range is quoted without the blank that precedes it.
        QTest::newRow("reversed range") << QStringLiteral("2, 40-10") << Lines()
                                        << QStringLiteral("No intervalo \"40-10\", o fim (10) é menor que o início (40).");
        const QString header =
            QStringLiteral("A linha %1 não pode ser impressa: a linha 1 é o cabeçalho e os dados começam na 2.");
        QTest::newRow("header line") << QStringLiteral("1-5") << Lines() << header.arg(1);
        QTest::newRow("zero") << QStringLiteral("0") << Lines() << header.arg(0);
        QTest::newRow("above the largest") << QStringLiteral("2-1000000") << Lines()
                                           << QStringLiteral("A linha 1000000 passa do máximo de 999999.");
    }

    void row_selections()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QList<int>>, lines);
        QFETCH(QString, problem);
        QString said;
        QCOMPARE(parse_row_selection(text, &said), lines);
        QCOMPARE(said, problem);
    }

    void whole_order_selected()
    {
        const std::optional<QList<int>> lines = parse_row_selection(QStringLiteral("2-999999"));
        QVERIFY(lines);
        // Both ends are included: 999999 - 2 + 1 = 999998 lines, the largest selection that can be
        // written.
        QCOMPARE(int(lines->size()), 999998);
        QCOMPARE(lines->constFirst(), 2);
        QCOMPARE(lines->constLast(), 999999);
    }
};

// This main creates a QCoreApplication, so the tests need no display. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOrderTable)
#include "test_order_table.moc"
