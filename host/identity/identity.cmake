# The application's identity, stated once. configure_file turns these values into the
# C++ header, the .desktop file and the Windows version record, so every place that
# shows a name or a version reads it from here.
set(ORVANE_PRODUCT_NAME "Orvane办公")
set(ORVANE_VERSION_MAJOR 1)
set(ORVANE_VERSION_MINOR 0)
set(ORVANE_VERSION_PATCH 4)
set(ORVANE_VERSION "${ORVANE_VERSION_MAJOR}.${ORVANE_VERSION_MINOR}.${ORVANE_VERSION_PATCH}")
set(ORVANE_APP_ID "com.orvane.office")
set(ORVANE_PACKAGE_NAME "orvane-office")
set(ORVANE_DESCRIPTION "Orvane办公 · 轻量全格式办公文件读改工具")
set(ORVANE_PUBLISHER "Orvane科技")

# The one window.
set(ORVANE_WINDOW_TITLE "Orvane办公 · 轻量全格式读改")
set(ORVANE_WINDOW_WIDTH 1200)
set(ORVANE_WINDOW_HEIGHT 800)
set(ORVANE_WINDOW_MIN_WIDTH 800)
set(ORVANE_WINDOW_MIN_HEIGHT 600)

# Icon sizes rendered from the one drawing in icon/.
set(ORVANE_ICON_SIZES 16 24 32 48 64 256)
