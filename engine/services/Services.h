// The outside clients of this game run, each behind its own interface (one header each in
// engine/services). The host (desktop, web, headless, a test) installs implementations; game
// code reaches them through Services::Of(engine). Missing ones fall back to recording fakes so
// a call never crashes. Main thread only.
#pragma once
#include <memory>

#include "engine/core/Engine.h"
#include "engine/services/AdMediation.h"
#include "engine/services/Analytics.h"
#include "engine/services/Attribution.h"
#include "engine/services/Notifications.h"
#include "engine/services/SecondAnalytics.h"
#include "engine/services/StoreReview.h"
#include "engine/services/PartnerAdNetwork.h"
#include "engine/services/Http.h"
#include "engine/services/MixExport.h"
#include "engine/services/OpenUrl.h"
#include "engine/services/ShareSheet.h"
#include "engine/services/Vibration.h"
#include "engine/services/VideoExport.h"

namespace grooble {

class Services {
public:
    static Services& Of(Engine& engine) { return engine.RequireSubsystem<Services>("Services"); }

    IVibration& vibration();
    IHttpClient* http() { return http_.get(); }
    IUrlOpener& urlOpener();

    void SetVibration(std::unique_ptr<IVibration> v) { vibration_ = std::move(v); }
    void SetHttp(std::unique_ptr<IHttpClient> h) { http_ = std::move(h); }
    void SetUrlOpener(std::unique_ptr<IUrlOpener> u) { urlOpener_ = std::move(u); }
    IShareSheet& shareSheet();
    void SetShareSheet(std::unique_ptr<IShareSheet> s) { shareSheet_ = std::move(s); }

    // Rewarded ads, the partner ad network and the first analytics client.
    IAdMediation& adMediation();
    IPartnerAdNetwork& partnerAdNetwork();
    IAnalytics& analytics();
    void SetAdMediation(std::unique_ptr<IAdMediation> m) { adMediation_ = std::move(m); }
    void SetPartnerAdNetwork(std::unique_ptr<IPartnerAdNetwork> p) { partnerAdNetwork_ = std::move(p); }
    void SetAnalytics(std::unique_ptr<IAnalytics> a) { analytics_ = std::move(a); }

    // The second analytics client, the attribution client, the store's review flow and the
    // local notifications.
    ISecondAnalytics& secondAnalytics();
    IAttribution& attribution();
    IStoreReview& storeReview();
    INotifications& notifications();
    void SetSecondAnalytics(std::unique_ptr<ISecondAnalytics> a) { secondAnalytics_ = std::move(a); }
    void SetAttribution(std::unique_ptr<IAttribution> a) { attribution_ = std::move(a); }
    void SetStoreReview(std::unique_ptr<IStoreReview> r) { storeReview_ = std::move(r); }
    void SetNotifications(std::unique_ptr<INotifications> n) { notifications_ = std::move(n); }

    // Where saved takes of the mix go.
    IMixExport& mixExport();
    void SetMixExport(std::unique_ptr<IMixExport> m) { mixExport_ = std::move(m); }
    // Where videos of takes go; null when this host makes none.
    IVideoExport* videoExport() { return videoExport_.get(); }
    void SetVideoExport(std::unique_ptr<IVideoExport> v) { videoExport_ = std::move(v); }

private:
    std::unique_ptr<IMixExport> mixExport_;
    std::unique_ptr<IVideoExport> videoExport_;
    std::unique_ptr<IVibration> vibration_;
    std::unique_ptr<IHttpClient> http_;
    std::unique_ptr<IUrlOpener> urlOpener_;
    std::unique_ptr<IShareSheet> shareSheet_;
    std::unique_ptr<IAdMediation> adMediation_;
    std::unique_ptr<IPartnerAdNetwork> partnerAdNetwork_;
    std::unique_ptr<IAnalytics> analytics_;
    std::unique_ptr<ISecondAnalytics> secondAnalytics_;
    std::unique_ptr<IAttribution> attribution_;
    std::unique_ptr<IStoreReview> storeReview_;
    std::unique_ptr<INotifications> notifications_;
};

}  // namespace grooble
