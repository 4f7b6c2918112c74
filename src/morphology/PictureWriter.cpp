#include "PictureWriter.h"

namespace Tessora {

PictureWriter::PictureWriter()
{
    m_pool.setMaxThreadCount(1);
}

PictureWriter::~PictureWriter()
{
    m_pool.waitForDone();
}

std::optional<PictureWriter::Outcome> PictureWriter::start(const QString& fileName, QImage image,
                                                           const Write& write)
{
    std::optional<Outcome> before = finish();
    m_job = std::make_unique<Job>();
    m_job->image = std::move(image);
    m_job->outcome.fileName = fileName;
    Job* job = m_job.get();
    m_pool.start([job, write] {
        job->outcome.written = write(job->image, job->outcome.fileName, &job->outcome.error);
        job->image = QImage();
    });
    return before;
}

std::optional<PictureWriter::Outcome> PictureWriter::finish()
{
    m_pool.waitForDone();
    if (!m_job)
        return std::nullopt;
    const Outcome outcome = m_job->outcome;
    m_job.reset();
    return outcome;
}

} // namespace Tessora
