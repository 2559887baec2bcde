#include "dialogs/magazine_store_dialog.h"

#include "base/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString CLOSE_STYLE =
    QStringLiteral("QPushButton { background-color: #ff7a00; color: white; font-weight: 700; border: none;"
                   " border-radius: 6px; padding: 8px 18px; }"
                   "QPushButton:hover { background-color: #e86f00; }");
const QString STORE_CARD_STYLE =
    QStringLiteral("QPushButton { background-color: #ffffff; border: 1px solid #d9d9d9; border-radius: 12px;"
                   " font-size: 13px; font-weight: 800; padding: 8px; }"
                   "QPushButton:hover { border: 2px solid #ff5101; background-color: #fff7ed; }");
const QString MODEL_CARD_STYLE =
    QStringLiteral("QPushButton { background-color: #ffffff; border: 1px solid #d9d9d9; border-radius: 12px;"
                   " font-size: 13px; font-weight: 700; padding: 10px; text-align: left; }"
                   "QPushButton:hover { border: 2px solid #16a34a; background-color: #f0fdf4; }");

const QSize STORE_ICON_SIZE(112, 76);

// The regular files directly in `dir`, in the folder listing's order.
QFileInfoList regular_files(const QString &dir, QDir::Filters hidden = QDir::Hidden)
{
    QFileInfoList files;
    const QDir folder(dir);
    if (!folder.exists())
        return files;
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | hidden | QDir::System, QDir::Unsorted))
        if (entry.isFile())
            files << entry;
    return files;
}

// The picture scaled into the card's icon box, read at that size so that a
// large picture is never decoded whole; null when it cannot be decoded.
QPixmap card_picture(const QString &path)
{
    QImageReader reader(path);
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > STORE_ICON_SIZE.width() || full.height() > STORE_ICON_SIZE.height()))
        reader.setScaledSize(full.scaled(STORE_ICON_SIZE, Qt::KeepAspectRatio));
    return QPixmap::fromImage(reader.read());
}

} // namespace

const QStringList MagazineStoreDialog::IMAGE_EXTENSIONS{QStringLiteral(".bmp"), QStringLiteral(".jpg"), QStringLiteral(".png"),
                                                        QStringLiteral(".jpeg"), QStringLiteral(".webp")};

MagazineStoreDialog::MagazineStoreDialog(QWidget *parent, const QString &store_dir) : QDialog(parent)
{
    magazines_dir = store_dir.isEmpty() ? app_paths::assets_path(QStringLiteral("magazines")) : store_dir;
    models_dir = QDir(magazines_dir).filePath(QStringLiteral("modelos"));

    setWindowTitle(QStringLiteral("Selecione a Magazine"));
    resize(760, 560);
    const QString store_icon = app_paths::assets_path(QStringLiteral("icons/store.png"));
    const bool has_icon = QFileInfo(store_icon).isFile();
    if (has_icon)
        setWindowIcon(QIcon(store_icon));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    back_btn = new QPushButton(QStringLiteral("← Voltar"), this);
    connect(back_btn, &QPushButton::clicked, this, &MagazineStoreDialog::_show_magazines);
    header->addWidget(back_btn);
    auto *picture = new QLabel(this);
    picture->setFixedSize(30, 30);
    picture->setAlignment(Qt::AlignCenter);
    if (has_icon)
        picture->setPixmap(QIcon(store_icon).pixmap(26, 26));
    header->addWidget(picture);
    title_label = new QLabel(this);
    title_label->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 800; color: #222;"));
    header->addWidget(title_label, 1);
    layout->addLayout(header);

    info_label = new QLabel(this);
    info_label->setWordWrap(true);
    info_label->setStyleSheet(QStringLiteral("font-size: 12px; color: #666;"));
    layout->addWidget(info_label);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    grid = new QGridLayout(content);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto *pages = new QHBoxLayout;
    previous_page_btn = new QPushButton(QStringLiteral("‹ Anterior"), this);
    next_page_btn = new QPushButton(QStringLiteral("Próxima ›"), this);
    page_label = new QLabel(this);
    page_label->setAlignment(Qt::AlignCenter);
    page_label->setStyleSheet(QStringLiteral("font-size: 12px; color: #444;"));
    for (QPushButton *b : {previous_page_btn, next_page_btn})
        b->setAutoDefault(false);
    connect(previous_page_btn, &QPushButton::clicked, this, [this] { show_page(_page - 1); });
    connect(next_page_btn, &QPushButton::clicked, this, [this] { show_page(_page + 1); });
    pages->addStretch();
    pages->addWidget(previous_page_btn);
    pages->addWidget(page_label);
    pages->addWidget(next_page_btn);
    pages->addStretch();
    layout->addLayout(pages);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *close = new QPushButton(QStringLiteral("Fechar"), this);
    close->setMinimumWidth(120);
    close->setStyleSheet(CLOSE_STYLE);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    _show_magazines();
}

QFileInfoList MagazineStoreDialog::store_pictures() const
{
    QFileInfoList pictures;
    // Hidden files (".png", the "._x.png" that other systems leave behind)
    // are not stores.
    for (const QFileInfo &file : regular_files(magazines_dir, {})) {
        const QString name = file.fileName().toLower();
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const bool picture = std::any_of(IMAGE_EXTENSIONS.begin(), IMAGE_EXTENSIONS.end(),
                                         [&name](const QString &extension) { return name.endsWith(extension); });
        if (picture)
            pictures << file;
    }
    // Equal keys keep the listing's order.
    std::stable_sort(pictures.begin(), pictures.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.completeBaseName().toLower() < b.completeBaseName().toLower();
    });
    return pictures;
}

QFileInfoList MagazineStoreDialog::store_models(const QString &prefix) const
{
    const QString stem = prefix.toLower();
    QFileInfoList models;
    for (const QFileInfo &file : regular_files(models_dir)) {
        const QString name = file.fileName().toLower();
        if (name.endsWith(QStringLiteral(".nvx")) && name.startsWith(stem))
            models << file;
    }
    std::stable_sort(models.begin(), models.end(),
                     [](const QFileInfo &a, const QFileInfo &b) { return a.fileName().toLower() < b.fileName().toLower(); });
    return models;
}

void MagazineStoreDialog::_clear_grid()
{
    while (QLayoutItem *entry = grid->takeAt(0)) {
        if (QWidget *widget = entry->widget())
            widget->deleteLater();
        delete entry;
    }
}

void MagazineStoreDialog::_show_message(const QString &text)
{
    auto *message = new QLabel(text, grid->parentWidget());
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("font-size: 14px; color: #555; padding: 30px;"));
    grid->addWidget(message, 0, 0);
}

void MagazineStoreDialog::_set_pages(int cards, int per_page)
{
    _page_count = std::max(1, (cards + per_page - 1) / per_page);
    _page = std::clamp(_page, 0, _page_count - 1);
}

void MagazineStoreDialog::show_page(int page)
{
    if (page < 0 || page >= _page_count || page == _page)
        return;
    _page = page;
    if (current_prefix.isEmpty())
        _store_page = page;
    _fill_page();
}

void MagazineStoreDialog::_fill_page()
{
    _clear_grid();
    const bool stores = current_prefix.isEmpty();
    const int per_page = stores ? STORES_PER_PAGE : MODELS_PER_PAGE;
    const int per_row = stores ? 4 : 3;
    const int first = _page * per_page;
    const int last = std::min<int>(_listing.size(), first + per_page);
    for (int i = first; i < last; ++i) {
        const QFileInfo &file = _listing[i];
        const int slot = i - first;
        QPushButton *card = nullptr;
        if (stores) {
            card = new QPushButton(grid->parentWidget());
            card->setCursor(Qt::PointingHandCursor);
            card->setMinimumSize(150, 130);
            card->setStyleSheet(STORE_CARD_STYLE);
            card->setToolTip(file.fileName());
            const QPixmap picture = card_picture(file.filePath());
            if (picture.isNull()) {
                // A picture that cannot be decoded still leads to its store.
                card->setText(file.fileName());
            } else {
                card->setIcon(QIcon(picture));
                card->setIconSize(STORE_ICON_SIZE);
            }
            const QString prefix = file.completeBaseName();
            connect(card, &QPushButton::clicked, this, [this, prefix] { _show_models(prefix); });
        } else {
            card = new QPushButton(file.fileName(), grid->parentWidget());
            card->setCursor(Qt::PointingHandCursor);
            card->setMinimumSize(210, 74);
            card->setStyleSheet(MODEL_CARD_STYLE);
            const QString path = file.absoluteFilePath();
            card->setToolTip(QDir::toNativeSeparators(path));
            connect(card, &QPushButton::clicked, this, [this, path] {
                selected_template_path = path;
                accept();
            });
        }
        grid->addWidget(card, slot / per_row, slot % per_row);
    }
    const bool paged = _page_count > 1;
    previous_page_btn->setVisible(paged);
    next_page_btn->setVisible(paged);
    page_label->setVisible(paged);
    previous_page_btn->setEnabled(_page > 0);
    next_page_btn->setEnabled(_page + 1 < _page_count);
    page_label->setText(QStringLiteral("Página %1 de %2 (%3 a %4 de %5)")
                            .arg(_page + 1)
                            .arg(_page_count)
                            .arg(first + 1)
                            .arg(last)
                            .arg(_listing.size()));
}

void MagazineStoreDialog::_show_magazines()
{
    current_prefix.clear();
    _clear_grid();
    back_btn->hide();
    title_label->setText(QStringLiteral("Selecione a Magazine"));
    info_label->setText(QStringLiteral("Clique na Magazine para ver os modelos disponíveis. Estes modelos são uma "
                                       "sugestão, busque aprovação com seu cliente para evitar transtornos."));
    _listing = store_pictures();
    // "← Voltar" returns to the page the store was chosen on.
    _page = _store_page;
    _set_pages(_listing.size(), STORES_PER_PAGE);
    _store_page = _page;
    if (_listing.isEmpty()) {
        _fill_page();
        _show_message(QStringLiteral("Nenhuma imagem encontrada em:\n") + QDir::toNativeSeparators(magazines_dir));
        return;
    }
    _fill_page();
}

void MagazineStoreDialog::_show_models(const QString &prefix)
{
    current_prefix = prefix;
    _clear_grid();
    back_btn->show();
    title_label->setText(QStringLiteral("Modelos: ") + prefix.toUpper());
    info_label->setText(QStringLiteral("Clique em um modelo para abrir. O arquivo original será aberto como modelo e "
                                       "não será sobrescrito; use \"Salvar como\" para criar sua cópia."));
    _listing.clear();
    _page = 0;
    _page_count = 1;
    if (!QFileInfo(models_dir).isDir()) {
        _fill_page();
        _show_message(QStringLiteral("Pasta de modelos não encontrada em:\n") + QDir::toNativeSeparators(models_dir));
        return;
    }
    _listing = store_models(prefix);
    _set_pages(_listing.size(), MODELS_PER_PAGE);
    _fill_page();
    if (_listing.isEmpty())
        _show_message(QStringLiteral("Nenhum modelo iniciado com \"%1\" encontrado em:\n%2")
                          .arg(prefix, QDir::toNativeSeparators(models_dir)));
}
