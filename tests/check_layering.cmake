# Fails when a source file includes against the layering of the code:
#   core and services: no widget, SVG or print-support headers, nothing under ui/;
#   ui/items: nothing from ui/canvas, ui/dialogs or ui/main_window;
#   ui/dialogs and ui/canvas: nothing from ui/main_window.
# Run as: cmake -DSRC=<src folder> -P check_layering.cmake
if(NOT SRC)
  message(FATAL_ERROR "SRC is not set")
endif()

set(WIDGET_HEADERS "QtWidgets/|QtSvg|QtPrintSupport|QApplication|QWidget|QDialog|QGraphics|QMessageBox|QPushButton|QLabel|QLineEdit|QComboBox|QSpinBox|QCheckBox|QMainWindow|QAction|QMenu|QPrinter|QPrintDialog|QStyle|QLayout|QBoxLayout|QHBoxLayout|QVBoxLayout|QGridLayout|QFormLayout|QFileDialog|QInputDialog|QToolBar|QStatusBar|QScrollBar|QAbstractButton|QFrame|QShortcut")

# layer folder @ forbidden include pattern @ what the rule says
set(RULES
  "core@#include[ \t]*[<\"](${WIDGET_HEADERS})@widget-free core includes a widget header"
  "core@#include[ \t]*\"(ui|services)/@core includes a higher layer"
  "services@#include[ \t]*[<\"](${WIDGET_HEADERS})@services include a widget header"
  "services@#include[ \t]*\"ui/@services include the user interface"
  "ui/items@#include[ \t]*\"ui/(canvas|dialogs|main_window)/@an item includes the canvas, a dialog or the main window"
  "ui/dialogs@#include[ \t]*\"ui/(canvas|main_window)/@a dialog includes the canvas or the main window"
  "ui/canvas@#include[ \t]*\"ui/main_window/@the canvas includes the main window"
)

set(failures "")
foreach(rule IN LISTS RULES)
  string(REPLACE "@" ";" parts "${rule}")
  list(GET parts 0 layer)
  list(GET parts 1 pattern)
  list(GET parts 2 meaning)
  file(GLOB_RECURSE files "${SRC}/${layer}/*.h" "${SRC}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH relative "${SRC}" "${file}")
      string(APPEND failures "  ${relative}: ${line}  (${meaning})\n")
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes against the layering:\n${failures}")
endif()
message(STATUS "Layering holds.")
