/*
 * Joins two ends of one pipe inside a single process, the near side on the caller's thread and the
 * far side on a thread that Start creates. FarMain connects, runs setUp, starts its channel and
 * signals hFarReady; it then serves until stopFar is set, and runs tearDown before closing its
 * transport. StopFar waits for that thread, so what it uses must live until then.
 */
#include "tests/testhost/pluginprocess/TwoSides.h"

TwoSides::TwoSides()
    : nearChannel(nearTransport, "the far side"),
      farChannel(farTransport, "the near side"),
      name(PipeTransport::UniqueName()) {}

TwoSides::~TwoSides() {
    StopFar();
    nearChannel.Stop();
}

bool TwoSides::Start(FunctionHandler& nearHandler, FunctionHandler& farHandler,
                     std::function<void(Channel&)> setUpFar, std::function<void()> tearDownFar) {
    std::string error;
    // The pipe has to be listening before the thread starts, because FarMain connects to it by
    // name.
    if (!nearTransport.Listen(name, error)) return false;
    pFarHandler = &farHandler;
    setUp = std::move(setUpFar);
    tearDown = std::move(tearDownFar);
    hFarReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    hFar = CreateThread(nullptr, 0, FarMain, this, 0, &farThreadId);
    if (hFar == nullptr || !nearTransport.AwaitPeer(nullptr, GetCurrentProcessId(), 5000, error))
        return false;
    // FarMain writes farStarted before setting this event.
    WaitForSingleObject(hFarReady, 5000);
    return farStarted && nearChannel.Start(nearHandler, error);
}

DWORD WINAPI TwoSides::FarMain(LPVOID pSidesIn) {
    TwoSides* pSides = static_cast<TwoSides*>(pSidesIn);
    std::string error;
    bool connected = pSides->farTransport.Connect(pSides->name, GetCurrentProcessId(), 5000, error);
    if (connected && pSides->setUp) pSides->setUp(pSides->farChannel);
    pSides->farStarted = connected && pSides->farChannel.Start(*pSides->pFarHandler, error);
    SetEvent(pSides->hFarReady);
    if (pSides->farStarted) {
        pSides->farChannel.WaitUntil([pSides]() { return pSides->stopFar.load(); });
        pSides->farChannel.Stop();
    }
    if (pSides->tearDown) pSides->tearDown();
    pSides->farTransport.Close();
    return 0;
}

void TwoSides::StopFar() {
    if (hFar == nullptr) return;
    stopFar = true;
    WaitForSingleObject(hFar, INFINITE);
    CloseHandle(hFar);
    CloseHandle(hFarReady);
    hFar = nullptr;
}

void TwoSides::BreakFromFar() {
    farChannel.Stop();
    farTransport.Close();
}
