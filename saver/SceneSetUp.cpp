#include "saver/SceneSetUp.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace zarnek {
namespace {

// What the surface thread hands back; shared, so that either side may be the last to let go.
struct SurfaceJob {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    SceneSurfaces surfaces;
    std::exception_ptr error;
};

}  // namespace

std::unique_ptr<Scene> SetUpScene(const SaverSettingsRecord& settings, RunKind kind, const MessageListType& messages,
                                  double W, double H, SurfaceFactory makeSurfaces, UniformSource& rnd,
                                  TickClock& clock, size_t slice, const std::function<bool()>& between) {
    auto scene = std::make_unique<Scene>(settings, kind, messages, W, H, rnd, clock);

    auto job = std::make_shared<SurfaceJob>();
    std::thread([job, make = std::move(makeSurfaces), geometry = scene->Geometry(), run = scene->Settings()] {
        SceneSurfaces made;
        std::exception_ptr error;
        try {
            made = make(geometry, run);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard hold(job->lock);
        job->surfaces = std::move(made);
        job->error = std::move(error);
        job->done = true;
        job->finished.notify_one();
    }).detach();
    for (;;) {
        {
            std::unique_lock hold(job->lock);
            if (job->finished.wait_for(hold, std::chrono::milliseconds(2), [&] { return job->done; })) break;
        }
        if (!between()) return nullptr;
    }
    // The error is taken out of the job: the surface thread, which may let go of the job last, then
    // holds no reference to it, and the exception ends on the thread that caught it.
    if (job->error) std::rethrow_exception(std::exchange(job->error, nullptr));
    scene->UseSurfaces(std::move(job->surfaces));

    while (!scene->MakeStreams(slice))
        if (!between()) return nullptr;
    return scene;
}

}  // namespace zarnek
