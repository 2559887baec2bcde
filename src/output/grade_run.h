#pragma once

#include "model/document.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// A grade run: one design printed for several sizes in one job, the grade
// block's text replaced by each size in turn. Pure rules, no widgets: the
// quantities text of the command line and of the settings store, the grade
// block of a document, and the rows each size prints.
namespace grade_run {

// The largest quantity of one size, as for the label quantity of "Imprimir".
constexpr int MAX_QUANTITY = 999999;

// One size of the run and the labels asked for it.
struct GradeQuantity {
    QString grade; // normalised as the grade assistant normalises
    int quantity = 0;

    bool operator==(const GradeQuantity &other) const { return grade == other.grade && quantity == other.quantity; }
};

// Reads "P=40,M=60,G=60,GG=30": entries separated by commas, each a size, "="
// and a whole number of labels from 0 to MAX_QUANTITY, blanks around either
// allowed. Sizes are normalised; a size of quantity 0 is kept (it prints
// nothing). Returns nothing and says why in Portuguese in `problem` for an
// empty text or entry, a size that normalises to nothing, a quantity that is
// missing, negative, not a whole number or too large, and a size named twice.
std::optional<QList<GradeQuantity>> parse_grade_quantities(const QString &text, QString *problem = nullptr);

// "P=40,M=60": the form parse_grade_quantities reads.
QString format_grade_quantities(const QList<GradeQuantity> &quantities);

// The entries that print, in their order: those with a quantity above 0.
QList<GradeQuantity> printed_entries(const QList<GradeQuantity> &quantities);

// Indexes of the grade blocks in `document`: text records whose custom_role is "grade".
QList<int> grade_block_indexes(const Document &document);

// Why a document with `count` grade blocks cannot be printed as a grade
// run; empty when count is exactly 1.
QString grade_block_problem(int count);

// The text of the document's one grade block; nothing when it has none or several.
std::optional<QString> current_grade_text(const Document &document);

// A copy of `document` whose one grade block reads `grade`; everything else
// is the same. Throws NvxError with grade_block_problem when the document
// does not hold exactly one grade block.
Document document_with_grade(const Document &document, const QString &grade);

// The sizes the run dialog lists, each once, in this order: the label's
// current grade, the standard sizes, the operator's saved sizes, then any
// size of `remembered` not listed yet (so that no remembered quantity is
// lost). Every size is normalised; empty ones are dropped.
QStringList listed_grades(const QString &current_grade, const QStringList &saved_grades, const QList<GradeQuantity> &remembered);

// What one size prints: the labels asked for, the rows they fill on the
// label's columns, and the labels that come out (rows × columns).
struct GradeRows {
    QString grade;
    int requested = 0;
    int rows = 0;
    long long total = 0;
};

// The whole run: one entry per printed size, in order, and the sums.
struct GradeRunPlan {
    QList<GradeRows> sizes;
    long long requested = 0;
    long long rows = 0;
    long long total = 0;
    // Rows of separator labels between sizes (0 without the option).
    int separators = 0;
};

// The plan for `quantities` on `config`: sizes of quantity 0 are skipped,
// and with `separator` one separator row stands between consecutive sizes.
GradeRunPlan plan_grade_run(const LabelConfig &config, const QList<GradeQuantity> &quantities, bool separator);

// "P: 40 | M: 60 | Total solicitado: 100 | Linhas impressas: 50 | Total impresso: 100"
// (plus " | Separadores: n" when there are separators): the sizes and
// totals as the status bar and the command line report them.
QString plan_summary(const GradeRunPlan &plan);

// The key under which the settings store keeps a project file's last run:
// the file's absolute, cleaned path, its letter case folded on Windows,
// where paths ignore it; empty for no path.
QString project_key(const QString &project_path);

} // namespace grade_run
