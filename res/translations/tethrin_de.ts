<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>Check</name>
    <message>
        <source>cannot read the settings file %1: %2</source>
        <translation>Einstellungsdatei %1 kann nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>tethrin: %1 (see tethrin --help)</source>
        <translation>tethrin: %1 (siehe tethrin --help)</translation>
    </message>
    <message>
        <source>not found; looked for</source>
        <translation>nicht gefunden; gesucht in</translation>
    </message>
    <message>
        <source>--autostart needs on or off</source>
        <translation>--autostart braucht on oder off</translation>
    </message>
    <message>
        <source>--autostart takes on or off, not %1</source>
        <translation>--autostart nimmt on oder off, nicht %1</translation>
    </message>
    <message>
        <source>--autostart given both on and off</source>
        <translation>--autostart zugleich mit on und off angegeben</translation>
    </message>
    <message>
        <source>Qt&apos;s option %1 needs a value</source>
        <translation>die Qt-Option %1 braucht einen Wert</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unbekannte Option %1</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>unerwartetes Argument %1</translation>
    </message>
    <message>
        <source>Tethrin will start with your desktop session: wrote %1</source>
        <translation>Tethrin startet künftig mit Ihrer Desktop-Sitzung: %1 geschrieben</translation>
    </message>
    <message>
        <source>Tethrin will no longer start with your desktop session: removed %1</source>
        <translation>Tethrin startet nicht mehr mit Ihrer Desktop-Sitzung: %1 entfernt</translation>
    </message>
    <message>
        <source>Tethrin was not starting with your desktop session: there is no %1</source>
        <translation>Tethrin startete nicht mit Ihrer Desktop-Sitzung: %1 gibt es nicht</translation>
    </message>
    <message>
        <source>Settings: %1</source>
        <translation>Einstellungen: %1</translation>
    </message>
    <message>
        <source>Help page: %1</source>
        <translation>Hilfeseite: %1</translation>
    </message>
    <message>
        <source>--services takes %1 or %2, not %3</source>
        <translation>--services nimmt %1 oder %2, nicht %3</translation>
    </message>
    <message>
        <source>--host needs a host</source>
        <translation>--host braucht einen Host</translation>
    </message>
    <message>
        <source>--services needs a list of services</source>
        <translation>--services braucht eine Liste von Diensten</translation>
    </message>
    <message>
        <source>--timeout needs a number of seconds</source>
        <translation>--timeout braucht eine Anzahl Sekunden</translation>
    </message>
    <message>
        <source>--timeout takes a number of seconds above 0 and at most 86400, not %1</source>
        <translation>--timeout nimmt eine Anzahl Sekunden über 0 und höchstens 86400, nicht %1</translation>
    </message>
    <message>
        <source>--check and --autostart do not go together</source>
        <translation>--check und --autostart gehen nicht zusammen</translation>
    </message>
    <message>
        <source>%1 goes only with --check</source>
        <translation>%1 geht nur mit --check</translation>
    </message>
    <message>
        <source>Usage: tethrin [--autostart on|off] [Qt options]
       tethrin --check [--host HOST] [--services LIST] [--timeout SECONDS]
       tethrin --status | --start | --stop
Keeps an idle network connection from being hung up: at a fixed interval it holds short
conversations with standard services on one host. It lives in the notification area.

  -h, --help          show this help and exit
      --version       show the version and exit
      --autostart on  start Tethrin with your desktop session, then exit
      --autostart off no longer start it with your desktop session, then exit
      --check         hold one conversation with each selected service, report as a
                      monitoring plugin does and exit: 0 all completed, 1 some failed,
                      2 none completed, 3 unknown; beside a running copy, writing nothing
      --host HOST     check HOST (a name, an IPv4 or an IPv6 address) instead of the
                      host in the settings
      --services LIST check these services instead of the selected ones, named with
                      commas between: %1
      --timeout SECONDS
                      end the check after SECONDS (default 10); a conversation not
                      over by then has timed out
      --status        report the running copy&apos;s last results as --check does, with
                      no new conversation; 3 (unknown) when no copy runs
      --start         make the running copy keep the link alive, as a left press on
                      its icon does; 1 when no copy runs
      --stop          make the running copy stop keeping it alive; 1 when none runs

Qt&apos;s own options work too, among them -platform NAME and -display DISPLAY.
A second start in the same session shows the running one&apos;s status window.
</source>
        <translation>Aufruf: tethrin [--autostart on|off] [Qt-Optionen]
        tethrin --check [--host HOST] [--services LISTE] [--timeout SEKUNDEN]
        tethrin --status | --start | --stop
Hält eine ruhende Netzwerkverbindung offen: In festen Abständen führt es kurze Gespräche
mit Standarddiensten auf einem Host. Es lebt im Infobereich der Kontrollleiste.

  -h, --help          diese Hilfe zeigen und beenden
      --version       die Version zeigen und beenden
      --autostart on  Tethrin mit Ihrer Desktop-Sitzung starten, dann beenden
      --autostart off nicht mehr mit Ihrer Desktop-Sitzung starten, dann beenden
      --check         mit jedem ausgewählten Dienst ein Gespräch führen, wie ein
                      Überwachungs-Plugin berichten und beenden: 0 alle vollständig,
                      1 einige fehlgeschlagen, 2 keines vollständig, 3 unbekannt; neben
                      einer laufenden Instanz, ohne etwas zu schreiben
      --host HOST     HOST prüfen (einen Namen, eine IPv4- oder IPv6-Adresse) statt
                      des Hosts aus den Einstellungen
      --services LISTE diese Dienste statt der ausgewählten prüfen, durch Kommas
                      getrennt: %1
      --timeout SEKUNDEN
                      die Prüfung nach SEKUNDEN beenden (Vorgabe 10); ein Gespräch,
                      das bis dahin nicht beendet ist, gilt als abgelaufen
      --status        die letzten Ergebnisse der laufenden Instanz wie --check
                      berichten, ohne neues Gespräch; 3 (unbekannt), wenn keine läuft
      --start         die laufende Instanz die Verbindung aufrechterhalten lassen,
                      wie ein Linksklick auf ihr Symbol; 1, wenn keine läuft
      --stop          die laufende Instanz damit aufhören lassen; 1, wenn keine läuft

Auch die Optionen von Qt wirken, darunter -platform NAME und -display ANZEIGE.
Ein zweiter Start in derselben Sitzung zeigt das Statusfenster des laufenden.
</translation>
    </message>
    <message>
        <source>%1 and %2 do not go together</source>
        <translation>%1 und %2 gehen nicht zusammen</translation>
    </message>
</context>
<context>
    <name>CopyState</name>
    <message>
        <source>The running copy keeps the link alive.</source>
        <translation>Die laufende Instanz hält die Verbindung aufrecht.</translation>
    </message>
    <message>
        <source>The running copy is stopped.</source>
        <translation>Die laufende Instanz ist angehalten.</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Connection Status</source>
        <translation>Verbindungsstatus</translation>
    </message>
    <message>
        <source>Echo Service: Service not selected</source>
        <translation>Echo-Dienst: Dienst nicht ausgewählt</translation>
    </message>
    <message>
        <source>Host:</source>
        <translation>Host:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About Tethrin</source>
        <translation>Über Tethrin</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Benachrichtigungen</translation>
    </message>
    <message>
        <source>&amp;Host:</source>
        <translation>&amp;Host:</translation>
    </message>
    <message>
        <source>&amp;Interval (s):</source>
        <translation>&amp;Intervall (s):</translation>
    </message>
    <message>
        <source>&amp;Connection Check</source>
        <translation>&amp;Verbindungsprüfung</translation>
    </message>
    <message>
        <source>&amp;Manual (Recommended for Windows 95 Users)</source>
        <translation>&amp;Manuell (empfohlen für Windows 95)</translation>
    </message>
    <message>
        <source>A&amp;utomatic (Recommended for Windows NT Users)</source>
        <translation>A&amp;utomatisch (empfohlen für Windows NT)</translation>
    </message>
    <message>
        <source>&amp;Echo</source>
        <translation>&amp;Echo</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Discard</translation>
    </message>
    <message>
        <source>&amp;FTP</source>
        <translation>&amp;FTP</translation>
    </message>
    <message>
        <source>&amp;Telnet</source>
        <translation>&amp;Telnet</translation>
    </message>
    <message>
        <source>&amp;SMTP</source>
        <translation>&amp;SMTP</translation>
    </message>
    <message>
        <source>T&amp;ime Server</source>
        <translation>&amp;Zeitserver</translation>
    </message>
    <message>
        <source>A&amp;ll Services (Not Recommended)</source>
        <translation>&amp;Alle Dienste (nicht empfohlen)</translation>
    </message>
    <message>
        <source>Ta&amp;g Services</source>
        <translation>&amp;Wachhaltedienste</translation>
    </message>
    <message>
        <source>&amp;Tell me when the link goes down</source>
        <translation>&amp;Benachrichtigen, wenn die Verbindung abbricht</translation>
    </message>
    <message>
        <source>a&amp;fter</source>
        <translation>&amp;nach</translation>
    </message>
    <message>
        <source>Failed checks</source>
        <translation>Fehlgeschlagene Prüfungen</translation>
    </message>
    <message>
        <source>failed chec&amp;ks</source>
        <translation>fehlgeschlagenen &amp;Prüfungen</translation>
    </message>
    <message>
        <source>and when it is &amp;back</source>
        <translation>&amp;und wenn sie wieder steht</translation>
    </message>
    <message>
        <source>also for &amp;each service</source>
        <translation>auch für &amp;jeden einzelnen Dienst</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>Tethrin Help</source>
        <translation>Tethrin-Hilfe</translation>
    </message>
</context>
<context>
    <name>HelpViewer</name>
    <message>
        <source>The help page could not be opened. It was looked for in:</source>
        <translation>Die Hilfeseite konnte nicht geöffnet werden. Gesucht wurde in:</translation>
    </message>
</context>
<context>
    <name>Menus</name>
    <message>
        <source>&amp;Status</source>
        <translation>S&amp;tatus</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About Tethrin</source>
        <translation>&amp;Über Tethrin</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
</context>
<context>
    <name>Services</name>
    <message>
        <source>Echo</source>
        <translation>Echo</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>FTP</source>
        <translation>FTP</translation>
    </message>
    <message>
        <source>Telnet</source>
        <translation>Telnet</translation>
    </message>
    <message>
        <source>SMTP</source>
        <translation>SMTP</translation>
    </message>
    <message>
        <source>Time Server</source>
        <translation>Zeitserver</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>tethrin: no display found; running without a window on Qt&apos;s offscreen platform</source>
        <translation>tethrin: keine Anzeige gefunden; läuft ohne Fenster auf der Offscreen-Plattform von Qt</translation>
    </message>
    <message>
        <source>tethrin: cannot make sure that only one copy runs (%1)</source>
        <translation>tethrin: kann nicht sicherstellen, dass nur eine Instanz läuft (%1)</translation>
    </message>
    <message>
        <source>tethrin: later starts cannot reach this one (%1)</source>
        <translation>tethrin: spätere Starts können diese Instanz nicht erreichen (%1)</translation>
    </message>
    <message>
        <source>tethrin: already running in this desktop session; showing its status window</source>
        <translation>tethrin: läuft bereits in dieser Desktop-Sitzung; sein Statusfenster wird gezeigt</translation>
    </message>
    <message>
        <source>tethrin: already running in this desktop session, but %1</source>
        <translation>tethrin: läuft bereits in dieser Desktop-Sitzung, aber %1</translation>
    </message>
    <message>
        <source>tethrin: the desktop has no notification area; the status window stays open instead</source>
        <translation>tethrin: der Desktop hat keinen Infobereich; stattdessen bleibt das Statusfenster offen</translation>
    </message>
    <message>
        <source>tethrin: another program has the name %1 on the session bus; scripts reach this copy only with tethrin --status, --start and --stop</source>
        <translation>tethrin: ein anderes Programm hat den Namen %1 auf dem Sitzungsbus; Skripte erreichen diese Instanz nur mit tethrin --status, --start und --stop</translation>
    </message>
    <message>
        <source>Tethrin keeps the link alive now.</source>
        <translation>Tethrin hält die Verbindung jetzt aufrecht.</translation>
    </message>
    <message>
        <source>Tethrin was already keeping the link alive.</source>
        <translation>Tethrin hielt die Verbindung schon aufrecht.</translation>
    </message>
    <message>
        <source>Tethrin no longer keeps the link alive.</source>
        <translation>Tethrin hält die Verbindung nicht mehr aufrecht.</translation>
    </message>
    <message>
        <source>Tethrin was already stopped.</source>
        <translation>Tethrin war schon angehalten.</translation>
    </message>
    <message>
        <source>tethrin: the running copy could not start</source>
        <translation>tethrin: die laufende Instanz konnte nicht starten</translation>
    </message>
    <message>
        <source>tethrin: the running copy answered &apos;%1&apos;</source>
        <translation>tethrin: die laufende Instanz antwortete &apos;%1&apos;</translation>
    </message>
    <message>
        <source>tethrin: no copy runs in this desktop session</source>
        <translation>tethrin: in dieser Desktop-Sitzung läuft keine Instanz</translation>
    </message>
    <message>
        <source>tethrin: cannot reach the running copy (%1)</source>
        <translation>tethrin: die laufende Instanz ist nicht erreichbar (%1)</translation>
    </message>
</context>
<context>
    <name>StatusLines</name>
    <message>
        <source>%1 Service: %2</source>
        <translation>%1-Dienst: %2</translation>
    </message>
    <message>
        <source>Host: %1</source>
        <translation>Host: %1</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>%1 Service</source>
        <translation>%1-Dienst</translation>
    </message>
</context>
<context>
    <name>StringTable</name>
    <message>
        <source>&amp;About Tethrin ...</source>
        <translation>&amp;Über Tethrin ...</translation>
    </message>
    <message>
        <source>Windows sockets initialization failed.</source>
        <translation>Die Initialisierung der Windows Sockets ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>No host entered. Please enter a valid host.</source>
        <translation>Kein Host eingegeben. Bitte geben Sie einen gültigen Host ein.</translation>
    </message>
    <message>
        <source>All timers are used up for the system. Please try again later.</source>
        <translation>Alle Zeitgeber des Systems sind belegt. Bitte versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>Tethrin - click once to start service</source>
        <translation>Tethrin - ein Klick startet den Dienst</translation>
    </message>
    <message>
        <source>Tethrin - click once to stop service</source>
        <translation>Tethrin - ein Klick beendet den Dienst</translation>
    </message>
    <message>
        <source>Service not selected</source>
        <translation>Dienst nicht ausgewählt</translation>
    </message>
    <message>
        <source>Sending data to </source>
        <translation>Sende Daten an </translation>
    </message>
    <message>
        <source>Receiving data from </source>
        <translation>Empfange Daten von </translation>
    </message>
    <message>
        <source>Tag service connected to </source>
        <translation>Wachhaltedienst verbunden mit </translation>
    </message>
    <message>
        <source>No service available</source>
        <translation>Kein Dienst verfügbar</translation>
    </message>
    <message>
        <source>Tethrin could not save the settings to %1: %2. The settings in force are unchanged.</source>
        <translation>Tethrin konnte die Einstellungen nicht in %1 speichern: %2. Die geltenden Einstellungen bleiben unverändert.</translation>
    </message>
    <message>
        <source>Blocking call cancelled</source>
        <translation>Blockierender Aufruf abgebrochen</translation>
    </message>
    <message>
        <source>Winsock Error</source>
        <translation>Winsock-Fehler</translation>
    </message>
    <message>
        <source>App version not supported by DLL</source>
        <translation>Programmversion von der DLL nicht unterstützt</translation>
    </message>
    <message>
        <source>No file descriptors available</source>
        <translation>Keine Dateideskriptoren verfügbar</translation>
    </message>
    <message>
        <source>Socket marked as non-blocking and SO_LINGER set not 0</source>
        <translation>Socket ist nicht blockierend und SO_LINGER ist nicht 0</translation>
    </message>
    <message>
        <source>Blocking operation in progress</source>
        <translation>Blockierender Vorgang läuft</translation>
    </message>
    <message>
        <source>Descriptor is not a socket</source>
        <translation>Deskriptor ist kein Socket</translation>
    </message>
    <message>
        <source>Destination address required</source>
        <translation>Zieladresse erforderlich</translation>
    </message>
    <message>
        <source>Message size error</source>
        <translation>Unzulässige Nachrichtengröße</translation>
    </message>
    <message>
        <source>Protocol wrong type for this socket</source>
        <translation>Falscher Protokolltyp für diesen Socket</translation>
    </message>
    <message>
        <source>Specified protocol not supported</source>
        <translation>Angegebenes Protokoll nicht unterstützt</translation>
    </message>
    <message>
        <source>Operation not supported</source>
        <translation>Vorgang nicht unterstützt</translation>
    </message>
    <message>
        <source>Address family not supported</source>
        <translation>Adressfamilie nicht unterstützt</translation>
    </message>
    <message>
        <source>Address already in use</source>
        <translation>Adresse wird bereits verwendet</translation>
    </message>
    <message>
        <source>Address not available</source>
        <translation>Adresse nicht verfügbar</translation>
    </message>
    <message>
        <source>Network subsystem failed</source>
        <translation>Netzwerk-Subsystem ausgefallen</translation>
    </message>
    <message>
        <source>Network unreachable</source>
        <translation>Netzwerk nicht erreichbar</translation>
    </message>
    <message>
        <source>Network reset</source>
        <translation>Verbindung vom Netzwerk zurückgesetzt</translation>
    </message>
    <message>
        <source>Connection aborted</source>
        <translation>Verbindung abgebrochen</translation>
    </message>
    <message>
        <source>Connection reset</source>
        <translation>Verbindung zurückgesetzt</translation>
    </message>
    <message>
        <source>No buffer space available</source>
        <translation>Kein Pufferspeicher verfügbar</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Connection timed out</source>
        <translation>Zeitüberschreitung der Verbindung</translation>
    </message>
    <message>
        <source>Connection refused</source>
        <translation>Verbindung abgelehnt</translation>
    </message>
    <message>
        <source>Host down</source>
        <translation>Host ist ausgefallen</translation>
    </message>
    <message>
        <source>Host unreachable</source>
        <translation>Host nicht erreichbar</translation>
    </message>
    <message>
        <source>Stale file handle</source>
        <translation>Veraltetes Datei-Handle</translation>
    </message>
    <message>
        <source>Winsock not present or not responding</source>
        <translation>Winsock fehlt oder antwortet nicht</translation>
    </message>
    <message>
        <source>Version of Winsock not supported</source>
        <translation>Winsock-Version nicht unterstützt</translation>
    </message>
    <message>
        <source>WSA Startup not initialized</source>
        <translation>WSA Startup nicht initialisiert</translation>
    </message>
    <message>
        <source>Authoritive: Host not found</source>
        <translation>Autoritativ: Host nicht gefunden</translation>
    </message>
    <message>
        <source>Non-authoritive: host not found or server failure</source>
        <translation>Nicht autoritativ: Host nicht gefunden oder Serverfehler</translation>
    </message>
    <message>
        <source>Non-recoverable: refused or not implemented</source>
        <translation>Nicht behebbar: abgelehnt oder nicht implementiert</translation>
    </message>
    <message>
        <source>Valid name, no data record for type</source>
        <translation>Gültiger Name, kein Datensatz dieses Typs</translation>
    </message>
    <message>
        <source>Winsock error not defined</source>
        <translation>Winsock-Fehler nicht definiert</translation>
    </message>
    <message>
        <source>PF address not supported</source>
        <translation>PF-Adresse nicht unterstützt</translation>
    </message>
    <message>
        <source>Please enter an integer between %1 and %2.</source>
        <translation>Bitte geben Sie eine ganze Zahl zwischen %1 und %2 ein.</translation>
    </message>
    <message>
        <source>Please enter a positive integer.</source>
        <translation>Bitte geben Sie eine positive ganze Zahl ein.</translation>
    </message>
    <message>
        <source>Last %1 · average %2 · %3 of %4 failed in the last hour</source>
        <translation>Zuletzt %1 · Mittel %2 · %3 von %4 in der letzten Stunde fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 of %2 failed in the last hour</source>
        <translation>%1 von %2 in der letzten Stunde fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>Tethrin History</source>
        <translation>Tethrin-Verlauf</translation>
    </message>
    <message>
        <source>&amp;Show:</source>
        <translation>&amp;Zeigen:</translation>
    </message>
    <message>
        <source>Last hour</source>
        <translation>Letzte Stunde</translation>
    </message>
    <message>
        <source>Last day</source>
        <translation>Letzter Tag</translation>
    </message>
    <message>
        <source>Last week</source>
        <translation>Letzte Woche</translation>
    </message>
    <message>
        <source>%1: %2 available</source>
        <translation>%1: %2 erreichbar</translation>
    </message>
    <message>
        <source>%1: no conversations in this span</source>
        <translation>%1: keine Verbindungen in diesem Zeitraum</translation>
    </message>
    <message>
        <source>No service is selected.</source>
        <translation>Kein Dienst ist ausgewählt.</translation>
    </message>
    <message>
        <source>The link to %1 is down</source>
        <translation>Die Verbindung zu %1 ist unterbrochen</translation>
    </message>
    <message>
        <source>The link to %1 is back</source>
        <translation>Die Verbindung zu %1 steht wieder</translation>
    </message>
    <message>
        <source>%1 on %2 failed</source>
        <translation>%1 auf %2 ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 on %2 is back</source>
        <translation>%1 auf %2 antwortet wieder</translation>
    </message>
    <message>
        <source>It was down for %1.</source>
        <translation>Sie war %1 lang unterbrochen.</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1 d %2 h</source>
        <translation>%1 d %2 h</translation>
    </message>
    <message>
        <source>Unexpected answer</source>
        <translation>Unerwartete Antwort</translation>
    </message>
    <message>
        <source>Last month</source>
        <translation>Letzter Monat</translation>
    </message>
    <message>
        <source>Last year</source>
        <translation>Letztes Jahr</translation>
    </message>
    <message>
        <source>%1: %2 available, average response time: %3, failed periods: %4, the longest %5 from %6</source>
        <translation>%1: %2 verfügbar, mittlere Antwortzeit: %3, Zeiträume mit Fehlern: %4, der längste %5 ab %6</translation>
    </message>
    <message>
        <source>%1: %2 available, average response time: %3, no failed periods</source>
        <translation>%1: %2 verfügbar, mittlere Antwortzeit: %3, keine Zeiträume mit Fehlern</translation>
    </message>
    <message>
        <source>%1: average response time: %2, conversations: %3, failed: %4</source>
        <translation>%1: mittlere Antwortzeit: %2, Verbindungen: %3, fehlgeschlagen: %4</translation>
    </message>
    <message>
        <source>%1: no conversations</source>
        <translation>%1: keine Verbindungen</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 Min.</translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation>%1 Std.</translation>
    </message>
    <message>
        <source>%1 d</source>
        <translation>%1 Tg.</translation>
    </message>
    <message>
        <source>His&amp;tory…</source>
        <translation>&amp;Verlauf…</translation>
    </message>
</context>
</TS>
