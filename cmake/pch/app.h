// Precompiled for the app and what holds it (the shell, the test programs of the platform and the
// app): what every target has, and the platform's headers nearly every screen includes. Parsing these
// took about a second of each such file's compile. Only the platform's stable, macro-free headers
// belong here: a change to one rebuilds every file of these targets.
#include "common.h"

#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Value.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Analytics.h"
#include "platform/services/ImageLoader.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
