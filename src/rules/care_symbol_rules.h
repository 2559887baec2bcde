#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rules of the care symbols wizard that need no widgets: its five steps,
// the order of the files it offers and the row layouts it proposes.
namespace care_symbol_rules {

// One step of the wizard; `folder` is also the key of the step's selection.
struct SymbolStep {
    QString title;
    QString folder;
    QString next_text; // empty on the last step
};

// Washing, bleaching, drying, ironing, professional cleaning.
extern const QList<SymbolStep> GROUPS;
// The five folder names in step order.
QStringList ordered_symbol_folders();

// The file endings offered, in the order their files are listed.
extern const QStringList SYMBOL_EXTENSIONS;

// The file names of one folder as the wizard lists them: by extension in
// SYMBOL_EXTENSIONS order (matched without regard to case), then by name
// without regard to case. Names with another ending are left out.
QStringList ordered_symbol_file_names(const QStringList &file_names);

// The name of the folder that directly holds `path`; backslash and slash
// both separate. Empty when the path has no parent folder.
QString parent_folder_name(const QString &path);
// The last part of `path` (backslash and slash both separate).
QString file_name_of(const QString &path);

// A way to split the chosen symbols over the rows of the group.
struct RowLayoutOption {
    QString text;
    QList<int> counts;
};

// For 6 to 10 symbols: "Duas linhas: f + s" for f from ⌈t/2⌉ to t − 1, then
// "Todos na mesma linha (t)". Empty for any other total.
QList<RowLayoutOption> row_layout_options(int total);

} // namespace care_symbol_rules
