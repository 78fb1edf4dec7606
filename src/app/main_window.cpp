#include "app/main_window.h"

#include "api/api_client.h"
#include "api/outbox.h"
#include "app/page_navigator.h"
#include "auth/preferences_store.h"
#include "controls/bundled_fonts.h"
#include "controls/logo.h"
#include "controls/shared_palette_style.h"
#include "controls/snackbar.h"
#include "controls/toast.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/page_stack.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPalette>
#include <QPixmapCache>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcStart, "tallowick.start", QtInfoMsg)

namespace {

constexpr int pixmapCacheKb = 3 * 1024;
// The longest the outbox waits for the first frame before it opens its journal: a window that is
// not drawn (started minimised) still sends the orders that wait.
constexpr int outboxStartLatestMs = 1000;

QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x30, 0x30, 0x30);
    const QColor surface(0x42, 0x42, 0x42);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 150));
    p.setColor(QPalette::Button, surface);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, QColor(0x64, 0xFF, 0xDA));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, surface);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x64, 0xFF, 0xDA));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(255, 255, 255, 100));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(255, 255, 255, 100));
    return p;
}

QPalette lightPalette()
{
    QPalette p;
    const QColor primary = QColor::fromRgba(theme::primary);
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, QColor(0x21, 0x21, 0x21));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5));
    p.setColor(QPalette::Text, QColor(0x21, 0x21, 0x21));
    p.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 150));
    p.setColor(QPalette::Button, QColor(0xE0, 0xE0, 0xE0));
    p.setColor(QPalette::ButtonText, QColor(0x21, 0x21, 0x21));
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, primary);
    // Without these a tooltip is drawn in the platform's colours: black text on black under some.
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xF0));
    p.setColor(QPalette::ToolTipText, QColor(0x21, 0x21, 0x21));
    return p;
}

QString journalFile(const AppSettings& settings)
{
    return settings.dataDir.isEmpty() ? Outbox::defaultJournalFile()
                                      : QDir(settings.dataDir).filePath(QStringLiteral("outbox.sqlite"));
}

} // namespace

MainWindow::MainWindow(PreferencesStore& preferences, AppState& appState, ApiClient& api, const AppSettings& settings,
                       QWidget* parent)
    : QWidget(parent), m_pages(new PageStack(this)), m_navigator(std::make_unique<PageNavigator>(m_context)),
      m_outbox(std::make_unique<Outbox>(api, preferences, appState, journalFile(settings), Outbox::Start::WhenCalled)),
      m_context{appState, preferences, api, *m_pages, *m_navigator, *m_outbox, settings}
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Tallowick"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    // Fill a small screen; keep a comfortable size on a large one.
    const QSize available = screen() ? screen()->availableGeometry().size() : QSize(1280, 800);
    resize(available.boundedTo(QSize(1440, 900)));

    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyle(new SharedPaletteStyle);
    // The style keeps a pixmap for every scroll bar, combo box and frame size it has drawn, in the
    // one pixmap cache the icons share; a page's tables come in ever new lengths, so at Qt's 10 MiB
    // the cache grew with every page opened for most of a working day. The icons and the sizes in
    // use fit well within this; the least recently drawn go first.
    QPixmapCache::setCacheLimit(pixmapCacheKb);
    // Registered first, so the palette is settled before any page restyles on the same change.
    connect(&appState, &AppState::darkModeChanged, this, &MainWindow::applyTheme);
    appState.setDarkMode(preferences.darkMode().value_or(true));
    applyTheme();
    // The server's refusals of the signed-in session, whichever page sent the request.
    connect(&api, &ApiClient::sessionEnded, this, [this] { m_navigator->sessionEnded(); });
    connect(&api, &ApiClient::forbidden, this, [this] {
        Toast::show(m_pages->top(), QStringLiteral("You may not do this with your account."), palette::red,
                    Toast::Length::Long);
    });
    connect(&api, &ApiClient::untrustedServer, this,
            [this](const QString& message) { showSnackbar(m_pages->top(), message, u"red"); });
    // An order sent from the queue that the server refused waits for a person's decision.
    connect(m_outbox.get(), &Outbox::refused, this, [this](const QueuedOrder& order) {
        Toast::show(
            m_pages->top(),
            QStringLiteral("A waiting order was refused: %1. It is kept under Waiting Orders.").arg(order.lastError),
            palette::red, Toast::Length::Long);
    });
    // Orders of the queue the server recorded while the desk went on: named, and their receipts
    // kept under Waiting Orders.
    connect(m_outbox.get(), &Outbox::recordedFromQueue, this, [this](const QStringList& names) {
        Toast::show(m_pages->top(),
                    names.size() == 1 ? QStringLiteral("1 waiting order was recorded: %1").arg(names.first())
                                      : QStringLiteral("%1 waiting orders were recorded: %2")
                                            .arg(names.size())
                                            .arg(names.join(QStringLiteral(", "))),
                    palette::green, Toast::Length::Long);
    });
    // Routed before the window first shows: with a saved session, the home page and the requests
    // of its first page come before any frame is drawn.
    m_navigator->start();
    QTimer::singleShot(outboxStartLatestMs, this, &MainWindow::afterFirstFrame);
}

void MainWindow::afterFirstFrame()
{
    if (m_afterFirstFrame)
        return;
    m_afterFirstFrame = true;
    // The journal's database is opened now rather than before the first frame; an order sent
    // before this still opens it, and is kept before the press returns.
    m_outbox->start();
    // The icon is the logo the first page's busy badge decodes anyway; made from the decoded
    // picture, it costs no second decoding and no search through the image plug-ins.
    setWindowIcon(QIcon(Logo::original()));
}

MainWindow::~MainWindow() = default;

bool MainWindow::event(QEvent* event)
{
    // The window is painted first, its pages over it, all in one go; what is queued now runs once
    // the whole frame is drawn and flushed.
    if (event->type() == QEvent::Paint && !m_framePainted) {
        m_framePainted = true;
        QTimer::singleShot(0, this, [this] {
            qCDebug(lcStart) << "first frame painted";
            afterFirstFrame();
        });
    }
    return QWidget::event(event);
}

bool MainWindow::loadFonts()
{
    // The resources live in a static library; register them explicitly so the linker keeps them.
    Q_INIT_RESOURCE(assets);
#ifdef TALLOWICK_BUNDLED_ICON_FONT
    Q_INIT_RESOURCE(icon_font);
    // Every screen draws icons; the other typefaces are registered when first written in.
    return bundledFonts::use(QStringLiteral("MaterialIcons-Regular.ttf"));
#else
    return true;
#endif
}

void MainWindow::applyTheme()
{
    const bool dark = m_context.appState.darkMode();
    if (dark == m_appliedDark)
        return;
    m_appliedDark = dark;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->setPalette(dark ? darkPalette() : lightPalette());
        if (!dark)
            bundledFonts::useLightTheme();
        QFont font = dark ? QFont(QStringLiteral("DejaVu Sans")) : QFont(QStringLiteral("VarelaRound"));
        font.setPointSizeF(10);
        app->setFont(font);
        // The light theme writes its texts in JosefinSans; VarelaRound stays the default elsewhere.
        QFont text = dark ? font : QFont(QStringLiteral("JosefinSans"));
        text.setPointSizeF(10);
        app->setFont(text, "QLabel");
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape closes a page opened on top of another, like "back".
    if (event->key() == Qt::Key_Escape && m_pages->pop())
        return;
    QWidget::keyPressEvent(event);
}
