// Choosing a photo for a service: the form's read, check and encoding of a 5 MiB file, beside the
// plain QFile::readAll and QByteArray::toBase64 of the same file. The form's reading should cost
// at most twice the plain one. The preview, decoded in the same background task, is measured
// apart.

#include "admin/image_picker.h"
#include "api/photo_limits.h"
#include "bench_support.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir* directory = nullptr;
QString photoPath;

// A noisy PNG, which barely compresses, grown to just under the limit.
QString writePhoto()
{
    QRandomGenerator random(11);
    QByteArray bytes;
    for (int side = 1330; side > 0; side -= 10) {
        QImage image(side, side, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < image.width() * 3; ++x)
                line[x] = uchar(random.bounded(256));
        }
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG", 0);
        if (bytes.size() <= photo::maxBytes)
            break;
    }
    const QString path = directory->filePath(QStringLiteral("photo.png"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

void BM_ReadAllAndBase64(benchmark::State& state)
{
    for (auto _ : state) {
        QFile file(photoPath);
        file.open(QIODevice::ReadOnly);
        QByteArray encoded = file.readAll().toBase64();
        benchmark::DoNotOptimize(encoded);
    }
    state.SetBytesProcessed(state.iterations() * QFile(photoPath).size());
}
BENCHMARK(BM_ReadAllAndBase64)->Unit(benchmark::kMillisecond);

void BM_ReadPhotoFile(benchmark::State& state)
{
    for (auto _ : state) {
        PhotoFile photo = readPhotoFile(photoPath);
        if (photo.problem != PhotoFile::Problem::None)
            state.SkipWithError("the photo was refused");
        benchmark::DoNotOptimize(photo);
    }
    state.SetBytesProcessed(state.iterations() * QFile(photoPath).size());
}
BENCHMARK(BM_ReadPhotoFile)->Unit(benchmark::kMillisecond);

void BM_ReadPhotoFileWithPreview(benchmark::State& state)
{
    for (auto _ : state) {
        PhotoFile photo = readPhotoFile(photoPath, QSize(560, 320));
        if (photo.preview.isNull())
            state.SkipWithError("no preview");
        benchmark::DoNotOptimize(photo);
    }
}
BENCHMARK(BM_ReadPhotoFileWithPreview)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    directory = &dir;
    return bench::runWidgetBenchmarks(argc, argv, [] { photoPath = writePhoto(); });
}
