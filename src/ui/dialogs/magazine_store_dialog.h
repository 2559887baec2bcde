#pragma once

#include <QDialog>
#include <QFileInfoList>
#include <QString>
#include <QStringList>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;

// The template store: one card per store picture, then the models of the
// chosen store; clicking a model accepts the dialog with its path.
class MagazineStoreDialog : public QDialog {
    Q_OBJECT
public:
    // Extensions of the store pictures, compared in lower case.
    static const QStringList IMAGE_EXTENSIONS;

    // `store_dir`: another folder of store pictures (its models in "modelos"
    // inside it); empty for the application's Assets/magazines.
    explicit MagazineStoreDialog(QWidget *parent = nullptr, const QString &store_dir = QString());

    // The store pictures, ordered by stem without regard to case.
    QFileInfoList store_pictures() const;
    // The models of the store whose picture has the stem `prefix`.
    QFileInfoList store_models(const QString &prefix) const;

    void _show_magazines();
    void _show_models(const QString &prefix);

    std::optional<QString> selected_template_path;
    QString magazines_dir;
    QString models_dir;
    QString current_prefix;
    QPushButton *back_btn = nullptr;
    QLabel *title_label = nullptr;
    QLabel *info_label = nullptr;
    QGridLayout *grid = nullptr;

private:
    void _clear_grid();
    void _show_message(const QString &text);
};
