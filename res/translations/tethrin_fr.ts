<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>Check</name>
    <message>
        <source>cannot read the settings file %1: %2</source>
        <translation>impossible de lire le fichier de réglages %1 : %2</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>tethrin: %1 (see tethrin --help)</source>
        <translation>tethrin : %1 (voir tethrin --help)</translation>
    </message>
    <message>
        <source>not found; looked for</source>
        <translation>introuvable ; cherchée dans</translation>
    </message>
    <message>
        <source>--autostart needs on or off</source>
        <translation>--autostart attend on ou off</translation>
    </message>
    <message>
        <source>--autostart takes on or off, not %1</source>
        <translation>--autostart accepte on ou off, pas %1</translation>
    </message>
    <message>
        <source>--autostart given both on and off</source>
        <translation>--autostart donné à la fois avec on et off</translation>
    </message>
    <message>
        <source>Qt&apos;s option %1 needs a value</source>
        <translation>l&apos;option de Qt %1 attend une valeur</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>option inconnue %1</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>argument inattendu %1</translation>
    </message>
    <message>
        <source>Tethrin will start with your desktop session: wrote %1</source>
        <translation>Tethrin démarrera avec votre session de bureau : %1 écrit</translation>
    </message>
    <message>
        <source>Tethrin will no longer start with your desktop session: removed %1</source>
        <translation>Tethrin ne démarrera plus avec votre session de bureau : %1 supprimé</translation>
    </message>
    <message>
        <source>Tethrin was not starting with your desktop session: there is no %1</source>
        <translation>Tethrin ne démarrait pas avec votre session de bureau : %1 n&apos;existe pas</translation>
    </message>
    <message>
        <source>Settings: %1</source>
        <translation>Réglages : %1</translation>
    </message>
    <message>
        <source>Help page: %1</source>
        <translation>Page d&apos;aide : %1</translation>
    </message>
    <message>
        <source>--services takes %1 or %2, not %3</source>
        <translation>--services prend %1 ou %2, pas %3</translation>
    </message>
    <message>
        <source>--host needs a host</source>
        <translation>--host demande un hôte</translation>
    </message>
    <message>
        <source>--services needs a list of services</source>
        <translation>--services demande une liste de services</translation>
    </message>
    <message>
        <source>--timeout needs a number of seconds</source>
        <translation>--timeout demande un nombre de secondes</translation>
    </message>
    <message>
        <source>--timeout takes a number of seconds above 0 and at most 86400, not %1</source>
        <translation>--timeout prend un nombre de secondes supérieur à 0 et d&apos;au plus 86400, pas %1</translation>
    </message>
    <message>
        <source>--check and --autostart do not go together</source>
        <translation>--check et --autostart ne vont pas ensemble</translation>
    </message>
    <message>
        <source>%1 goes only with --check</source>
        <translation>%1 ne va qu&apos;avec --check</translation>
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
        <translation>Usage : tethrin [--autostart on|off] [options de Qt]
        tethrin --check [--host HÔTE] [--services LISTE] [--timeout SECONDES]
        tethrin --status | --start | --stop
Empêche qu&apos;une connexion réseau inactive soit coupée : à intervalle fixe, il tient de courtes
conversations avec des services standard d&apos;un hôte. Il vit dans la zone de notification.

  -h, --help          afficher cette aide et quitter
      --version       afficher la version et quitter
      --autostart on  lancer Tethrin avec votre session de bureau, puis quitter
      --autostart off ne plus le lancer avec votre session de bureau, puis quitter
      --check         tenir une conversation avec chaque service sélectionné, rendre
                      compte comme un greffon de supervision et quitter : 0 toutes
                      abouties, 1 certaines en échec, 2 aucune aboutie, 3 inconnu ; à côté
                      d&apos;une copie en cours, sans rien écrire
      --host HÔTE     vérifier HÔTE (un nom, une adresse IPv4 ou IPv6) au lieu de
                      l&apos;hôte des réglages
      --services LISTE vérifier ces services au lieu des services sélectionnés, séparés
                      par des virgules : %1
      --timeout SECONDES
                      terminer la vérification après SECONDES (10 par défaut) ; une
                      conversation encore en cours est alors expirée
      --status        rendre compte des derniers résultats de la copie en cours
                      comme --check, sans nouvelle conversation ; 3 (inconnu) sans copie
      --start         faire maintenir la connexion par la copie en cours, comme un
                      clic gauche sur son icône ; 1 sans copie en cours
      --stop          faire cesser la copie en cours de la maintenir ; 1 sans copie

Les options de Qt fonctionnent aussi, dont -platform NOM et -display AFFICHAGE.
Un second lancement dans la même session affiche la fenêtre d&apos;état de celui qui tourne.
</translation>
    </message>
    <message>
        <source>%1 and %2 do not go together</source>
        <translation>%1 et %2 ne vont pas ensemble</translation>
    </message>
</context>
<context>
    <name>CopyState</name>
    <message>
        <source>The running copy keeps the link alive.</source>
        <translation>La copie en cours maintient la connexion.</translation>
    </message>
    <message>
        <source>The running copy is stopped.</source>
        <translation>La copie en cours est arrêtée.</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Connection Status</source>
        <translation>État de la connexion</translation>
    </message>
    <message>
        <source>Echo Service: Service not selected</source>
        <translation>Service Echo : Service non sélectionné</translation>
    </message>
    <message>
        <source>Host:</source>
        <translation>Hôte :</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About Tethrin</source>
        <translation>À propos de Tethrin</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Propriétés</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avancé</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>&amp;Host:</source>
        <translation>&amp;Hôte :</translation>
    </message>
    <message>
        <source>&amp;Interval (s):</source>
        <translation>&amp;Période (s) :</translation>
    </message>
    <message>
        <source>&amp;Connection Check</source>
        <translation>&amp;Vérification de la connexion</translation>
    </message>
    <message>
        <source>&amp;Manual (Recommended for Windows 95 Users)</source>
        <translation>&amp;Manuel (recommandé sous Windows 95)</translation>
    </message>
    <message>
        <source>A&amp;utomatic (Recommended for Windows NT Users)</source>
        <translation>&amp;Automatique (recommandé sous Windows NT)</translation>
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
        <translation>Se&amp;rveur de temps</translation>
    </message>
    <message>
        <source>A&amp;ll Services (Not Recommended)</source>
        <translation>T&amp;ous les services (déconseillé)</translation>
    </message>
    <message>
        <source>Ta&amp;g Services</source>
        <translation>Services de &amp;maintien</translation>
    </message>
    <message>
        <source>&amp;Tell me when the link goes down</source>
        <translation>Me &amp;prévenir quand la connexion tombe</translation>
    </message>
    <message>
        <source>a&amp;fter</source>
        <translation>&amp;après</translation>
    </message>
    <message>
        <source>Failed checks</source>
        <translation>Vérifications en échec</translation>
    </message>
    <message>
        <source>failed chec&amp;ks</source>
        <translation>&amp;vérifications en échec</translation>
    </message>
    <message>
        <source>and when it is &amp;back</source>
        <translation>et &amp;quand elle revient</translation>
    </message>
    <message>
        <source>also for &amp;each service</source>
        <translation>a&amp;ussi pour chaque service</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>Tethrin Help</source>
        <translation>Aide de Tethrin</translation>
    </message>
</context>
<context>
    <name>HelpViewer</name>
    <message>
        <source>The help page could not be opened. It was looked for in:</source>
        <translation>La page d&apos;aide n&apos;a pas pu être ouverte. Elle a été cherchée dans :</translation>
    </message>
</context>
<context>
    <name>Menus</name>
    <message>
        <source>&amp;Status</source>
        <translation>É&amp;tat</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;About Tethrin</source>
        <translation>À &amp;propos de Tethrin</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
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
        <translation>Serveur de temps</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>tethrin: no display found; running without a window on Qt&apos;s offscreen platform</source>
        <translation>tethrin : aucun affichage trouvé ; fonctionne sans fenêtre sur la plateforme offscreen de Qt</translation>
    </message>
    <message>
        <source>tethrin: cannot make sure that only one copy runs (%1)</source>
        <translation>tethrin : impossible de garantir qu&apos;une seule copie s&apos;exécute (%1)</translation>
    </message>
    <message>
        <source>tethrin: later starts cannot reach this one (%1)</source>
        <translation>tethrin : les lancements suivants ne pourront pas joindre celui-ci (%1)</translation>
    </message>
    <message>
        <source>tethrin: already running in this desktop session; showing its status window</source>
        <translation>tethrin : déjà lancé dans cette session de bureau ; affichage de sa fenêtre d&apos;état</translation>
    </message>
    <message>
        <source>tethrin: already running in this desktop session, but %1</source>
        <translation>tethrin : déjà lancé dans cette session de bureau, mais %1</translation>
    </message>
    <message>
        <source>tethrin: the desktop has no notification area; the status window stays open instead</source>
        <translation>tethrin : le bureau n&apos;a pas de zone de notification ; la fenêtre d&apos;état reste ouverte à la place</translation>
    </message>
    <message>
        <source>tethrin: another program has the name %1 on the session bus; scripts reach this copy only with tethrin --status, --start and --stop</source>
        <translation>tethrin : un autre programme a le nom %1 sur le bus de session ; les scripts n&apos;atteignent cette copie qu&apos;avec tethrin --status, --start et --stop</translation>
    </message>
    <message>
        <source>Tethrin keeps the link alive now.</source>
        <translation>Tethrin maintient maintenant la connexion.</translation>
    </message>
    <message>
        <source>Tethrin was already keeping the link alive.</source>
        <translation>Tethrin maintenait déjà la connexion.</translation>
    </message>
    <message>
        <source>Tethrin no longer keeps the link alive.</source>
        <translation>Tethrin ne maintient plus la connexion.</translation>
    </message>
    <message>
        <source>Tethrin was already stopped.</source>
        <translation>Tethrin était déjà arrêté.</translation>
    </message>
    <message>
        <source>tethrin: the running copy could not start</source>
        <translation>tethrin : la copie en cours n&apos;a pas pu démarrer</translation>
    </message>
    <message>
        <source>tethrin: the running copy answered &apos;%1&apos;</source>
        <translation>tethrin : la copie en cours a répondu &apos;%1&apos;</translation>
    </message>
    <message>
        <source>tethrin: no copy runs in this desktop session</source>
        <translation>tethrin : aucune copie ne tourne dans cette session de bureau</translation>
    </message>
    <message>
        <source>tethrin: cannot reach the running copy (%1)</source>
        <translation>tethrin : impossible de joindre la copie en cours (%1)</translation>
    </message>
</context>
<context>
    <name>StatusLines</name>
    <message>
        <source>%1 Service: %2</source>
        <translation>Service %1 : %2</translation>
    </message>
    <message>
        <source>Host: %1</source>
        <translation>Hôte : %1</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>%1 Service</source>
        <translation>Service %1</translation>
    </message>
</context>
<context>
    <name>StringTable</name>
    <message>
        <source>&amp;About Tethrin ...</source>
        <translation>À &amp;propos de Tethrin ...</translation>
    </message>
    <message>
        <source>Windows sockets initialization failed.</source>
        <translation>L&apos;initialisation des Windows Sockets a échoué.</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>No host entered. Please enter a valid host.</source>
        <translation>Aucun hôte saisi. Veuillez saisir un hôte valide.</translation>
    </message>
    <message>
        <source>All timers are used up for the system. Please try again later.</source>
        <translation>Tous les minuteurs du système sont utilisés. Veuillez réessayer plus tard.</translation>
    </message>
    <message>
        <source>Tethrin - click once to start service</source>
        <translation>Tethrin - un clic pour démarrer le service</translation>
    </message>
    <message>
        <source>Tethrin - click once to stop service</source>
        <translation>Tethrin - un clic pour arrêter le service</translation>
    </message>
    <message>
        <source>Service not selected</source>
        <translation>Service non sélectionné</translation>
    </message>
    <message>
        <source>Sending data to </source>
        <translation>Envoi de données à </translation>
    </message>
    <message>
        <source>Receiving data from </source>
        <translation>Réception de données de </translation>
    </message>
    <message>
        <source>Tag service connected to </source>
        <translation>Service de maintien connecté à </translation>
    </message>
    <message>
        <source>No service available</source>
        <translation>Aucun service disponible</translation>
    </message>
    <message>
        <source>Tethrin could not save the settings to %1: %2. The settings in force are unchanged.</source>
        <translation>Tethrin n&apos;a pas pu enregistrer les réglages dans %1 : %2. Les réglages en vigueur restent inchangés.</translation>
    </message>
    <message>
        <source>Blocking call cancelled</source>
        <translation>Appel bloquant annulé</translation>
    </message>
    <message>
        <source>Winsock Error</source>
        <translation>Erreur Winsock</translation>
    </message>
    <message>
        <source>App version not supported by DLL</source>
        <translation>Version de l&apos;application non prise en charge par la DLL</translation>
    </message>
    <message>
        <source>No file descriptors available</source>
        <translation>Aucun descripteur de fichier disponible</translation>
    </message>
    <message>
        <source>Socket marked as non-blocking and SO_LINGER set not 0</source>
        <translation>Socket non bloquant et SO_LINGER différent de 0</translation>
    </message>
    <message>
        <source>Blocking operation in progress</source>
        <translation>Opération bloquante en cours</translation>
    </message>
    <message>
        <source>Descriptor is not a socket</source>
        <translation>Le descripteur n&apos;est pas un socket</translation>
    </message>
    <message>
        <source>Destination address required</source>
        <translation>Adresse de destination requise</translation>
    </message>
    <message>
        <source>Message size error</source>
        <translation>Taille de message incorrecte</translation>
    </message>
    <message>
        <source>Protocol wrong type for this socket</source>
        <translation>Type de protocole incorrect pour ce socket</translation>
    </message>
    <message>
        <source>Specified protocol not supported</source>
        <translation>Protocole indiqué non pris en charge</translation>
    </message>
    <message>
        <source>Operation not supported</source>
        <translation>Opération non prise en charge</translation>
    </message>
    <message>
        <source>Address family not supported</source>
        <translation>Famille d&apos;adresses non prise en charge</translation>
    </message>
    <message>
        <source>Address already in use</source>
        <translation>Adresse déjà utilisée</translation>
    </message>
    <message>
        <source>Address not available</source>
        <translation>Adresse non disponible</translation>
    </message>
    <message>
        <source>Network subsystem failed</source>
        <translation>Défaillance du sous-système réseau</translation>
    </message>
    <message>
        <source>Network unreachable</source>
        <translation>Réseau inaccessible</translation>
    </message>
    <message>
        <source>Network reset</source>
        <translation>Connexion réinitialisée par le réseau</translation>
    </message>
    <message>
        <source>Connection aborted</source>
        <translation>Connexion interrompue</translation>
    </message>
    <message>
        <source>Connection reset</source>
        <translation>Connexion réinitialisée</translation>
    </message>
    <message>
        <source>No buffer space available</source>
        <translation>Aucun espace tampon disponible</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Non connecté</translation>
    </message>
    <message>
        <source>Connection timed out</source>
        <translation>Délai de connexion dépassé</translation>
    </message>
    <message>
        <source>Connection refused</source>
        <translation>Connexion refusée</translation>
    </message>
    <message>
        <source>Host down</source>
        <translation>Hôte hors service</translation>
    </message>
    <message>
        <source>Host unreachable</source>
        <translation>Hôte inaccessible</translation>
    </message>
    <message>
        <source>Stale file handle</source>
        <translation>Descripteur de fichier périmé</translation>
    </message>
    <message>
        <source>Winsock not present or not responding</source>
        <translation>Winsock absent ou ne répond pas</translation>
    </message>
    <message>
        <source>Version of Winsock not supported</source>
        <translation>Version de Winsock non prise en charge</translation>
    </message>
    <message>
        <source>WSA Startup not initialized</source>
        <translation>WSA Startup non initialisé</translation>
    </message>
    <message>
        <source>Authoritive: Host not found</source>
        <translation>Faisant autorité : hôte introuvable</translation>
    </message>
    <message>
        <source>Non-authoritive: host not found or server failure</source>
        <translation>Ne faisant pas autorité : hôte introuvable ou défaillance du serveur</translation>
    </message>
    <message>
        <source>Non-recoverable: refused or not implemented</source>
        <translation>Irrécupérable : refusé ou non implémenté</translation>
    </message>
    <message>
        <source>Valid name, no data record for type</source>
        <translation>Nom valide, aucun enregistrement de ce type</translation>
    </message>
    <message>
        <source>Winsock error not defined</source>
        <translation>Erreur Winsock non définie</translation>
    </message>
    <message>
        <source>PF address not supported</source>
        <translation>Adresse PF non prise en charge</translation>
    </message>
    <message>
        <source>Please enter an integer between %1 and %2.</source>
        <translation>Veuillez saisir un nombre entier compris entre %1 et %2.</translation>
    </message>
    <message>
        <source>Please enter a positive integer.</source>
        <translation>Veuillez saisir un nombre entier positif.</translation>
    </message>
    <message>
        <source>Last %1 · average %2 · %3 of %4 failed in the last hour</source>
        <translation>Dernier %1 · moyenne %2 · %3 sur %4 en échec dans la dernière heure</translation>
    </message>
    <message>
        <source>%1 of %2 failed in the last hour</source>
        <translation>%1 sur %2 en échec dans la dernière heure</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>Tethrin History</source>
        <translation>Historique de Tethrin</translation>
    </message>
    <message>
        <source>&amp;Show:</source>
        <translation>&amp;Afficher :</translation>
    </message>
    <message>
        <source>Last hour</source>
        <translation>Dernière heure</translation>
    </message>
    <message>
        <source>Last day</source>
        <translation>Dernier jour</translation>
    </message>
    <message>
        <source>Last week</source>
        <translation>Dernière semaine</translation>
    </message>
    <message>
        <source>%1: %2 available</source>
        <translation>%1 : %2 disponible</translation>
    </message>
    <message>
        <source>%1: no conversations in this span</source>
        <translation>%1 : aucune connexion sur cette période</translation>
    </message>
    <message>
        <source>No service is selected.</source>
        <translation>Aucun service n’est sélectionné.</translation>
    </message>
    <message>
        <source>The link to %1 is down</source>
        <translation>La connexion à %1 est coupée</translation>
    </message>
    <message>
        <source>The link to %1 is back</source>
        <translation>La connexion à %1 est rétablie</translation>
    </message>
    <message>
        <source>%1 on %2 failed</source>
        <translation>%1 sur %2 a échoué</translation>
    </message>
    <message>
        <source>%1 on %2 is back</source>
        <translation>%1 sur %2 répond à nouveau</translation>
    </message>
    <message>
        <source>It was down for %1.</source>
        <translation>Elle a été coupée pendant %1.</translation>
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
        <translation>%1 j %2 h</translation>
    </message>
    <message>
        <source>Unexpected answer</source>
        <translation>Réponse inattendue</translation>
    </message>
    <message>
        <source>Last month</source>
        <translation>Dernier mois</translation>
    </message>
    <message>
        <source>Last year</source>
        <translation>Dernière année</translation>
    </message>
    <message>
        <source>%1: %2 available, average response time: %3, failed periods: %4, the longest %5 from %6</source>
        <translation>%1 : %2 disponible, temps de réponse moyen : %3, périodes en échec : %4, la plus longue %5 à partir de %6</translation>
    </message>
    <message>
        <source>%1: %2 available, average response time: %3, no failed periods</source>
        <translation>%1 : %2 disponible, temps de réponse moyen : %3, aucune période en échec</translation>
    </message>
    <message>
        <source>%1: average response time: %2, conversations: %3, failed: %4</source>
        <translation>%1 : temps de réponse moyen : %2, connexions : %3, en échec : %4</translation>
    </message>
    <message>
        <source>%1: no conversations</source>
        <translation>%1 : aucune connexion</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucun</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>%1 d</source>
        <translation>%1 j</translation>
    </message>
    <message>
        <source>His&amp;tory…</source>
        <translation>&amp;Historique…</translation>
    </message>
</context>
</TS>
