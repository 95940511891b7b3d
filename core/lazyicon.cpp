// Icons from PNG and JPEG files that read their files when first drawn.
// Qt's own engine decodes every file when the icon is made, so a form with
// many icons (the main window's pages) paid for all of them before its first
// page could show, once for each button, even for pages never opened. This
// engine keeps the file names and hands the work, when it is needed, to an
// icon of Qt's own engine made from the same files: what is drawn is the same.
#define QT_STATICPLUGIN

#include <QIcon>
#include <QIconEngine>
#include <QIconEnginePlugin>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QVector>
#include <QtPlugin>

namespace {

class LazyFileIconEngine : public QIconEngine
{
public:
    LazyFileIconEngine() = default;
    LazyFileIconEngine(const LazyFileIconEngine& other) = default;

    void addFile(const QString& file, const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const Entry entry{file, size, mode, state};
        if (m_entries.contains(entry))
            return;
        m_entries.append(entry);
        m_null = -1;
        if (m_loaded)
            load(entry);
    }

    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addPixmap(pixmap, mode, state);
        m_null = -1;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }

    QIconEngine* clone() const override { return new LazyFileIconEngine(*this); }
    QString key() const override { return QStringLiteral("LazyFileIconEngine"); }

    void virtual_hook(int id, void* data) override
    {
        switch (id) {
        case QIconEngine::AvailableSizesHook: {
            auto* arg = static_cast<QIconEngine::AvailableSizesArgument*>(data);
            arg->sizes = icon().availableSizes(arg->mode, arg->state);
            break;
        }
        case QIconEngine::IsNullHook:
            *static_cast<bool*>(data) = isNull();
            break;
        default:
            QIconEngine::virtual_hook(id, data);
        }
    }

private:
    struct Entry
    {
        QString file;
        QSize size;
        QIcon::Mode mode;
        QIcon::State state;
        bool operator==(const Entry& o) const
        {
            return file == o.file && size == o.size && mode == o.mode && state == o.state;
        }
    };

    QIcon& icon()
    {
        if (!m_loaded) {
            m_loaded = true;
            for (const Entry& e : m_entries)
                load(e);
        }
        return m_icon;
    }

    void load(const Entry& e)
    {
        // Through the pixmap cache: a file shared by many buttons is read once.
        const QPixmap pixmap(e.file);
        if (!pixmap.isNull())
            m_icon.addPixmap(pixmap, e.mode, e.state);
    }

    // Null, as Qt's engine would be, when no file holds a readable image;
    // answered from the files' headers, without decoding them.
    bool isNull()
    {
        if (m_loaded)
            return m_icon.isNull();
        if (m_null < 0) {
            m_null = 1;
            for (const Entry& e : m_entries) {
                QImageReader reader(e.file);
                if (reader.canRead()) {
                    m_null = 0;
                    break;
                }
            }
        }
        return m_null == 1;
    }

    QVector<Entry> m_entries;
    QIcon m_icon;
    bool m_loaded = false;
    int m_null = -1;  // -1 not yet known
};

class LazyIconPlugin : public QIconEnginePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QIconEngineFactoryInterface" FILE "lazyicon.json")
public:
    QIconEngine* create(const QString&) override { return new LazyFileIconEngine; }
};

} // namespace

#include "lazyicon.moc"

Q_IMPORT_PLUGIN(LazyIconPlugin)
