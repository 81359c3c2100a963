#!/usr/bin/python3
"""A WebKitGTK browser for WebKitWebDriver, which starts it with --automation.

It opens a window for each page the driver asks for, of --window-size=WIDTHxHEIGHT
(1400x900 unless told), writes every message of a page's console to its standard
streams, and saves each download in the folder PLANNER_DOWNLOADS. MiniBrowser,
WebKitGTK's own browser, runs a driver's session as private browsing, where WebKit
writes no console message anywhere. This one keeps its data in the usual folders
under HOME, which the driver's caller makes afresh for each session.

WebKitWebDriver has no command to print or to zoom: a page's script asks for them
through two message handlers of the browser's, as a person would from its menu.
window.webkit.messageHandlers.print.postMessage("iso_a4") prints the page on that
paper (GTK's name of it: iso_a4, na_letter), with the paper's default margins as
GTK's print dialog first offers them, without a dialog, to a PDF file in the
folder PLANNER_PRINTS, print.pdf once it is whole; ...zoom.postMessage(2) zooms
the page to 200 %.

Debian's python3 runs it, with python3-gi and gir1.2-webkit2-4.1.
"""

import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gtk, WebKit2  # noqa: E402

NAME = "planner-webkit"


def window_size(arguments):
    for argument in arguments:
        if argument.startswith("--window-size="):
            width, height = argument.split("=", 1)[1].split("x")
            return int(width), int(height)
    return 1400, 900


def main():
    size = window_size(sys.argv[1:])
    context = WebKit2.WebContext.get_default()
    context.set_automation_allowed(True)
    settings = WebKit2.Settings(enable_write_console_messages_to_stdout=True)
    windows = []

    def close(view, window):
        windows.remove(window)
        window.destroy()
        if not windows:
            Gtk.main_quit()

    def create_web_view(session):
        handlers = WebKit2.UserContentManager()
        view = WebKit2.WebView(
            web_context=context,
            settings=settings,
            user_content_manager=handlers,
            is_controlled_by_automation=True,
        )
        handlers.register_script_message_handler("print")
        handlers.connect(
            "script-message-received::print",
            lambda _, message: print_to_file(view, message.get_js_value().to_string()),
        )
        handlers.register_script_message_handler("zoom")
        handlers.connect(
            "script-message-received::zoom",
            lambda _, message: view.set_zoom_level(message.get_js_value().to_double()),
        )
        window = Gtk.Window()
        window.set_default_size(*size)
        window.add(view)
        window.show_all()
        windows.append(window)
        view.connect("close", close, window)
        return view

    def print_to_file(view, paper):
        folder = os.environ["PLANNER_PRINTS"]
        size = Gtk.PaperSize.new(paper)
        setup = Gtk.PageSetup()
        setup.set_paper_size_and_default_margins(size)
        settings = Gtk.PrintSettings()
        settings.set_printer("Print to File")
        settings.set(Gtk.PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf")
        printing = os.path.join(folder, "print.part")
        settings.set(Gtk.PRINT_SETTINGS_OUTPUT_URI, "file://" + printing)
        settings.set_paper_size(size)
        operation = WebKit2.PrintOperation.new(view)
        operation.set_page_setup(setup)
        operation.set_print_settings(settings)
        operation.connect(
            "finished", lambda _: os.rename(printing, os.path.join(folder, "print.pdf"))
        )
        operation.print_()

    def automation_started(context, session):
        info = WebKit2.ApplicationInfo()
        info.set_name(NAME)
        info.set_version(1, 0, 0)
        session.set_application_info(info)
        session.connect("create-web-view", create_web_view)

    def decide_destination(download, name):
        folder = os.environ["PLANNER_DOWNLOADS"]
        download.set_destination("file://" + os.path.join(folder, os.path.basename(name)))
        return True

    context.connect("automation-started", automation_started)
    context.connect(
        "download-started",
        lambda context, download: download.connect("decide-destination", decide_destination),
    )
    Gtk.main()


if __name__ == "__main__":
    main()
