#pragma once

#include <QImage>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>

namespace Tessora {

// Writes raster pictures on a thread of its own, one at a time, so that a bulk
// export draws the next picture while the last one is encoded. Holding one
// picture besides the one being drawn keeps the memory within twice that of a
// picture at the size limits.
class PictureWriter
{
public:
    struct Outcome
    {
        QString fileName;
        bool written = false;
        QString error;
    };

    // Encodes image and writes it to fileName; false, error set, when it
    // cannot. Runs on the writer's thread.
    using Write = std::function<bool(const QImage& image, const QString& fileName, QString* error)>;

    PictureWriter();
    ~PictureWriter();
    PictureWriter(const PictureWriter&) = delete;
    PictureWriter& operator=(const PictureWriter&) = delete;

    // Waits for the picture before and says how it went (see finish()), then
    // starts writing image to fileName with write.
    std::optional<Outcome> start(const QString& fileName, QImage image, const Write& write);
    // Waits for the picture being written and says how it went; nothing when
    // there was none.
    std::optional<Outcome> finish();

private:
    struct Job
    {
        QImage image;
        Outcome outcome;
    };

    QThreadPool m_pool;
    std::unique_ptr<Job> m_job;
};

} // namespace Tessora
