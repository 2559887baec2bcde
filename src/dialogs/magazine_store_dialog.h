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
    // Cards shown at once; a larger folder is shown page by page, so that
    // building a page never keeps the window waiting.
    static constexpr int STORES_PER_PAGE = 48;
    static constexpr int MODELS_PER_PAGE = 60;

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
    // Below the cards when there is more than one page.
    QPushButton *previous_page_btn = nullptr;
    QPushButton *next_page_btn = nullptr;
    QLabel *page_label = nullptr;

    // The page shown (from 0) and how many the listing fills.
    int current_page() const { return _page; }
    int page_count() const { return _page_count; }
    void show_page(int page);

private:
    void _clear_grid();
    void _show_message(const QString &text);
    void _fill_page();
    void _set_pages(int cards, int per_page);

    QFileInfoList _listing;
    int _page = 0;
    int _page_count = 1;
    int _store_page = 0;
};
