#pragma once
// The creators of the front end's page controllers, handed to the controller factory by the game
// director's class registry.
class CFSMFactory;

// The start page, the category and rider mode pages, the official rider, team and track pages, the
// track preview, the showroom, the official modes' menu, the custom rider's summary and name editor
// and the level-up recap, each under its class identifier.
void RegisterFrontendPageControllers(CFSMFactory* factory);

namespace Widgets::Descriptors {
class CPageFactory;
}
// The title page's view ("StartPageView"), with its class taking part in the property inheritance of
// the page factory's cycle under way.
void RegisterFrontendViews(Widgets::Descriptors::CPageFactory* pages);
